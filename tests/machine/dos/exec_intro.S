// ExecIntro: runs INTRO.COM as a child process (INT 21h function 4Bh). Returns 0,
// or the DOS error code when the child could not be started. The caller has given
// back the memory it does not need. DOS may change every register but CS:IP
// across the call, so SS:ESP are kept in the code segment.
    .code16
    .section .text
    .globl ExecIntro
ExecIntro:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %ax
    movw %ax, ParameterBlock + 4
    movw %ax, ParameterBlock + 8
    movw %ax, ParameterBlock + 12
    movw %ax, %es
    movw $ParameterBlock, %bx
    movw $ProgramName, %dx
    movl %esp, %cs:SavedEsp
    movw %ss, %cs:SavedSs
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs:SavedSs, %ss
    movl %cs:SavedEsp, %esp
    sti
    jc Done
    xorw %ax, %ax
Done:
    popw %gs
    popw %fs
    popw %es
    popw %ds
    movzwl %ax, %eax
    movl %eax, 28(%esp)
    popal
    retl

ProgramName:
    .asciz "INTRO.COM"
EmptyTail:
    .byte 0, 0x0D
    .balign 2
// Environment 0 (a copy of ours), the command tail, and the PSP's two FCBs.
ParameterBlock:
    .word 0
    .word EmptyTail, 0
    .word 0x5C, 0
    .word 0x6C, 0
SavedSs:
    .word 0
    .balign 4
SavedEsp:
    .long 0
