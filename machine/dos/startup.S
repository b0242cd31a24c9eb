// Start of INTRO.COM: DOS jumps to offset 100h with CS = DS = ES = SS = the
// program's segment. Check for a 386, zero the BSS, set the stack, initialise
// the FPU, run the constructors, then IntroMain, which ends the process itself.
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    // Until the CPU check has passed only 8086 instructions may run: the rest
    // of the program is 32-bit-prefixed code, which an 8086 or 286 cannot run.
    // FLAGS bits 12-15 read as all ones on an 8086 and as all zeros on a 286
    // in real mode; a 386 lets them be changed.
    pushf
    pushf
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je NeedA386
    orw $0xF000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    testw $0xF000, %ax
    jz NeedA386
    popf
    .globl CpuChecked
CpuChecked:
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    // The compiler's code addresses the stack through ESP: its high half must be 0.
    movl $__stack_top, %esp
    // Round to nearest, extended precision, exceptions masked. Without a
    // coprocessor the instruction does nothing, and the status word that it
    // should clear keeps the pattern written before: that is how we tell.
    fninit
    movw $0x5A5A, FpuStatusWord
    fnstsw FpuStatusWord
    cmpb $0, FpuStatusWord
    jne RunConstructors
    movb $1, FpuPresent
RunConstructors:
    movw $__init_array_start, %si
RunConstructor:
    cmpw $__init_array_end, %si
    jae StartIntro
    calll *(%si)
    addw $4, %si
    jmp RunConstructor
StartIntro:
    calll _Z9IntroMainv            // IntroMain(), by its C++ name
    // IntroMain ends the process itself; should it ever return, say so by the code.
    movw $0x4CFF, %ax
    int $0x21

NeedA386:
    popf
    movw $Need386Message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

Need386Message:
    .ascii "This intro needs a 386 or later processor.\r\n$"

    .section .bss
    .globl FpuPresent
FpuPresent:
    .byte 0
FpuStatusWord:
    .word 0
