// RaiseBreakWithPatterns: loads every general and two segment registers with
// known patterns, sets the direction flag, raises INT 1Bh and records what the
// registers hold afterwards in RegistersAfter: EAX, EBX, ECX, EDX, ESI, EDI,
// EBP, ESP (relative to its value before), then FS, GS and FLAGS as 32-bit words.
    .code16
    .section .text
    .globl RaiseBreakWithPatterns
RaiseBreakWithPatterns:
    pushal
    pushw %fs
    pushw %gs
    movl %esp, EspBefore
    movw $0x1357, %ax
    movw %ax, %fs
    movw $0x2468, %ax
    movw %ax, %gs
    movl $0x11111111, %eax
    movl $0x22222222, %ebx
    movl $0x33333333, %ecx
    movl $0x44444444, %edx
    movl $0x55555555, %esi
    movl $0x66666666, %edi
    movl $0x77777777, %ebp
    std
    int $0x1B
    pushfl
    cld
    movl %eax, RegistersAfter
    movl %ebx, RegistersAfter + 4
    movl %ecx, RegistersAfter + 8
    movl %edx, RegistersAfter + 12
    movl %esi, RegistersAfter + 16
    movl %edi, RegistersAfter + 20
    movl %ebp, RegistersAfter + 24
    popl %eax
    movl %eax, RegistersAfter + 40
    movl %esp, %eax
    subl EspBefore, %eax
    movl %eax, RegistersAfter + 28
    xorl %eax, %eax
    movw %fs, %ax
    movl %eax, RegistersAfter + 32
    movw %gs, %ax
    movl %eax, RegistersAfter + 36
    popw %gs
    popw %fs
    popal
    retl

    .section .bss
    .balign 4
EspBefore:
    .skip 4
    .globl RegistersAfter
RegistersAfter:
    .skip 44
