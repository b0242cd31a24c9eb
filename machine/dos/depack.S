// The first bytes of INTRO.COM: an 8086-safe depacker. It copies the file to the
// segment after ours, expands the packed image from there back to 100h, and
// starts it with the registers DOS gives a plain .COM (CS = DS = ES = SS, same SP).
//
// Packed data: a flag byte, then for each of its 8 bits (lowest first) a token.
// Bit 1: one literal byte. Bit 0: a match word, distance-1 in bits 0-11 and N in
// bits 12-15; N > 0 copies N+2 bytes, N = 0 copies 18 more than the next byte.
// compack writes the three header words and checks the jump's shape.
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    jmp Start
FileEnd:                        // 100h + the file's size
    .word 0
RawEnd:                         // 100h + the image's size
    .word 0
DataStart:                      // where the packed data begins
    .word PackedData
Start:
    cld
    // A .COM owns the memory up to the segment in PSP:0002; the copy must fit below it.
    movw %cs, %bx
    addw $0x1000, %bx
    movw FileEnd, %ax
    addw $15, %ax
    movb $4, %cl
    shrw %cl, %ax
    addw %bx, %ax
    cmpw 2, %ax
    ja NoMemory
    movw %bx, %es
    movw $0x100, %si
    movw %si, %di
    movw FileEnd, %cx
    subw %si, %cx
CopyFile:
    lodsb
    stosb
    loop CopyFile
    movw %cs, %dx               // the program's segment, where the image goes
    pushw %es
    movw $Expand, %ax
    pushw %ax
    lret

Expand:
    pushw %cs
    popw %ds
    movw %dx, %es
    movw DataStart, %si
    movw $0x100, %di
    movw RawEnd, %bp
    xorw %dx, %dx               // DL: flag bits, DH: how many are left
NextToken:
    cmpw %bp, %di
    jae StartImage
    testb %dh, %dh
    jnz HaveFlag
    lodsb
    movb %al, %dl
    movb $8, %dh
HaveFlag:
    decb %dh
    shrb %dl
    jnc Match
    lodsb
    stosb
    jmp NextToken
Match:
    lodsw
    movw %ax, %bx
    andw $0x0FFF, %bx
    movb %ah, %al
    movb $4, %cl
    shrb %cl, %al
    movb $0, %ah
    testb %al, %al
    jnz ShortMatch
    lodsb
    addw $16, %ax
ShortMatch:
    addw $2, %ax
    movw %ax, %cx
    pushw %si
    movw %di, %si
    subw %bx, %si
    decw %si
CopyMatch:
    // Byte by byte, so that a match may overlap what it is writing.
    es lodsb
    stosb
    loop CopyMatch
    popw %si
    jmp NextToken

StartImage:
    movw %es, %ax
    movw %ax, %ds
    pushw %ax
    movw $0x100, %ax
    pushw %ax
    lret

// Says in one line how much memory the intro needs: the 64 KiB segment and the
// copy of the file after it, in KiB rounded up.
NoMemory:
    // DOS may leave SP at FFFEh even in a block under 64 KiB: move it inside.
    movw 2, %ax
    movw %cs, %bx
    subw %bx, %ax
    cmpw $0x1000, %ax
    jae StackInside
    movb $4, %cl
    shlw %cl, %ax
    subw $2, %ax
    movw %ax, %sp
StackInside:
    movw $NoMemoryMessage, %dx
    movb $0x09, %ah
    int $0x21
    movw FileEnd, %ax
    addw $15, %ax
    movb $4, %cl
    shrw %cl, %ax
    addw $0x1000 + 63, %ax
    movb $6, %cl
    shrw %cl, %ax
    // The digits go on the stack lowest first and come off highest first.
    xorw %cx, %cx
    movw $10, %bx
NextDigit:
    xorw %dx, %dx
    divw %bx
    pushw %dx
    incw %cx
    testw %ax, %ax
    jnz NextDigit
PrintDigit:
    popw %dx
    addb $'0', %dl
    movb $0x02, %ah
    int $0x21
    loop PrintDigit
    movw $KiBMessage, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

NoMemoryMessage:
    .ascii "Not enough free memory: the intro needs $"
KiBMessage:
    .ascii " KiB.\r\n$"
PackedData:
