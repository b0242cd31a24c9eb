// Interrupt entries: a stub per interrupt in use saves every 32-bit and segment
// register, moves to the entry's own stack, loads DS = ES = SS = the program's
// segment, clears the direction flag, calls the entry's C++ handler (a 32-bit
// near call, as the compiler's code expects) and puts everything back before IRET.
    .code16

    .set EntryCount, 4
    .set EntryStackSize, 2048

    .section .text
    .globl EntryStub
    .irp index, 0, 1, 2, 3
EntryStub\index:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw $\index * 4, %bx
    jmp EnterHandler
    .endr

// BX: four times the entry's index, which selects its stack and its handler.
EnterHandler:
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, %dx
    movl %esp, %ecx
    // A move to SS holds off interrupts until after the next instruction.
    movw %ax, %ss
    movl EntryStackTop(%bx), %esp
    pushl %edx
    pushl %ecx
    cld
    calll *EntryHandler(%bx)
    popl %ecx
    popl %edx
    movw %dx, %ss
    movl %ecx, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    iret

    .section .rodata
    .balign 2
// Offsets of the stubs, for InterruptEntry to hand out.
EntryStub:
    .irp index, 0, 1, 2, 3
    .word EntryStub\index
    .endr
    .balign 4
EntryStackTop:
    .irp index, 0, 1, 2, 3
    .long EntryStacks + (\index + 1) * EntryStackSize
    .endr

    .section .bss
    .balign 16
EntryStacks:
    .skip EntryCount * EntryStackSize
    .globl EntryHandler
    .balign 4
EntryHandler:
    .skip EntryCount * 4
