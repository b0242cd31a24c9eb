// SAVESCR.COM [FILE]: saves the 80x25 text screen for the DOSBox harness. FILE
// (SCREEN.BIN when none is given) gets the 4,000 bytes of text memory at
// B800:0000 and then the cursor's column and row (0-based); the exit code is 0,
// or 1 when the file could not be written.
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    movb $0x03, %ah
    xorb %bh, %bh
    int $0x10
    movw %dx, Cursor
    // The command tail (PSP 80h: its length, then the text and a carriage return):
    // the name is the text after the blanks, ended by a zero over the return.
    movb 0x80, %bl
    xorb %bh, %bh
    movb $0, 0x81(%bx)
    movw $0x81, %dx
SkipBlank:
    movw %dx, %si
    cmpb $' ', (%si)
    jne NameFound
    incw %dx
    jmp SkipBlank
NameFound:
    cmpb $0, (%si)
    jne Create
    movw $FileName, %dx
Create:
    movb $0x3C, %ah
    xorw %cx, %cx
    int $0x21
    jc Failed
    movw %ax, %bx
    pushw %ds
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %dx, %dx
    movw $4000, %cx
    movb $0x40, %ah
    int $0x21
    popw %ds
    jc Failed
    // Column first: the BIOS gives DL = column and DH = row.
    movw $Cursor, %dx
    movw $2, %cx
    movb $0x40, %ah
    int $0x21
    jc Failed
    movb $0x3E, %ah
    int $0x21
    movw $0x4C00, %ax
    int $0x21
Failed:
    movw $0x4C01, %ax
    int $0x21

FileName:
    .asciz "SCREEN.BIN"
Cursor:
    .word 0
