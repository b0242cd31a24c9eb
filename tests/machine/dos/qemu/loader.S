// The test loader: a boot floppy's own program for QEMU. IT IS NOT A DOS and does
// not try to be one. It loads one .COM file from the floppy's file table (see
// floppy.h) into a segment with a PSP, and gives it and the programs it starts the
// few services our test programs call:
//   INT 20h, and INT 21h 09h (print), 25h and 35h (set and get a vector),
//   4Ah (shrink the program's block), 4Bh 00h (run a child), 4Ch (end), 4Dh (its code).
// Every other INT 21h function, INT 23h and INT 24h is refused: a line on the
// screen and the debug console, then QEMU ends through isa-debug-exit with
// RefusedCode. When the first program ends, the debug console (port E9h) gets the
// text screen in the host build's --text-dump format, the interrupt vectors that
// differ from those the program was started with, and its exit code, which
// isa-debug-exit then hands to QEMU's exit status as (code << 1) | 1.
// With the run sector's seed flag set, the BIOS tick count is set to the seed just
// after a tick, right before the program starts: the intro seeds its random
// generator from it, as the host build's --seed does.
    .code16

    .set SectorBuffer, 0x0600   // one sector from the disk, 512-byte aligned
    .set VectorSnapshot, 0x0800 // the interrupt table as the first program got it
    .set Directory, 0x0C00      // the floppy's file table
    .set RunSector, 0x0E00      // what to run: flags, seed, command line
    .set ProgramName, 0x1000    // the command's first word, ASCIIZ
    .set ProgramTail, 0x1010    // the rest: length, text, CR (a DOS command tail)
    .set RunLba, 30             // these three numbers are floppy.h's too
    .set DirectoryLba, 31
    .set EntrySize, 32          // name[16], first sector (32 bits), size (32 bits)
    .set DebugPort, 0xE9        // isa-debugcon
    .set ExitPort, 0x501        // isa-debug-exit
    .set RefusedCode, 0x60      // QEMU's exit status 193, which no test program gives
    .set MaxProgramSize, 0xFE00 - 0x100

// The caller's registers as INT 21h leaves them on its stack, from BP.
    .set FrameEbx, 16
    .set FrameEax, 28
    .set FrameEs, 32
    .set FrameDs, 34
    .set FrameFlags, 40

    .section .boot, "ax"
    .globl _start
_start:
    ljmp $0, $Boot
Boot:
    cli
    xorw %ax, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movw $0x7C00, %sp
    sti
    cld
    movb %dl, BootDrive
    // The rest of the loader follows the boot sector on the disk.
    movw $1, %ax
    movw $0x07E0, %bx
LoadLoader:
    cmpw $LoaderSectors, %ax
    jae Main
    call ReadSector
    movw %bx, %es
    call CopySector
    incw %ax
    addw $0x20, %bx
    jmp LoadLoader

// ReadSector - sector AX (counted from 0) of the boot floppy into SectorBuffer.
ReadSector:
    pushaw
    pushw %es
    movw %ax, %si
    movw $3, %di
ReadTry:
    movw %si, %ax
    xorw %dx, %dx
    movw $18, %cx           // sectors per track of a 1.44 MB floppy
    divw %cx
    movb %dl, %cl
    incb %cl
    movb %al, %dh
    andb $1, %dh
    shrw $1, %ax
    movb %al, %ch
    movb BootDrive, %dl
    xorw %bx, %bx
    movw %bx, %es
    movw $SectorBuffer, %bx
    movw $0x0201, %ax
    int $0x13
    jnc ReadDone
    xorb %ah, %ah
    int $0x13
    decw %di
    jnz ReadTry
    movw $DiskMessage, %si
    jmp Refuse
ReadDone:
    popw %es
    popaw
    ret

// CopySector - SectorBuffer to ES:0000.
CopySector:
    pushaw
    movw $SectorBuffer, %si
    xorw %di, %di
    movw $256, %cx
    rep movsw
    popaw
    ret

// Refuse - the message at DS:SI on the screen and the debug console, then the end.
Refuse:
    call PrintLine
    movb $RefusedCode, %al
    movw $ExitPort, %dx
    outb %al, %dx
    cli
    hlt

// PrintLine - the NUL-terminated text at DS:SI, then CR LF, on both.
PrintLine:
    pushaw
PrintNext:
    lodsb
    testb %al, %al
    jz PrintEnd
    call PutChar
    jmp PrintNext
PrintEnd:
    movb $13, %al
    call PutChar
    movb $10, %al
    call PutChar
    popaw
    ret

// PutChar - AL on the screen (BIOS teletype) and on the debug console.
PutChar:
    pushal
    outb %al, $DebugPort
    movb $0x0E, %ah
    movw $0x0007, %bx
    int $0x10
    popal
    ret

BootDrive:
    .byte 0
DiskMessage:
    .asciz "loader: refused: the floppy cannot be read"

    .section .text
Main:
    xorw %ax, %ax
    movw %ax, %es
    movw $RunLba, %ax
    call ReadSector
    movw $RunSector >> 4, %bx
    movw %bx, %es
    call CopySector
    movw $DirectoryLba, %ax
    call ReadSector
    movw $Directory >> 4, %bx
    movw %bx, %es
    call CopySector
    // INT 12h: conventional memory in KiB, below the BIOS's own data.
    int $0x12
    shlw $6, %ax
    movw %ax, MemoryTop
    cli
    movw $Int20, 0x20 * 4
    movw $Int21, 0x21 * 4
    movw $Int23, 0x23 * 4
    movw $Int24, 0x24 * 4
    xorw %ax, %ax
    movw %ax, 0x20 * 4 + 2
    movw %ax, 0x21 * 4 + 2
    movw %ax, 0x23 * 4 + 2
    movw %ax, 0x24 * 4 + 2
    sti
    xorw %ax, %ax
    movw %ax, %es
    call SplitCommand
    movw $ProgramName, %si
    call FindFile
    jnc FoundFirst
    movw $NotFoundMessage, %si
    jmp Refuse
FoundFirst:
    movw $0x1000, %ax       // the first program's PSP: all memory above 64 KiB is its
    movw %ax, FreeSegment
    movw $EndRun, TerminateOffset
    movw $0, ParentPsp
    movw $ProgramTail, TailOffset
    movw $0, TailSegment
    call SetUpProcess
    jc TooLarge
    pushw %es
    xorw %ax, %ax
    movw %ax, %es
    movw $VectorSnapshot, %di
    xorw %si, %si
    movw $512, %cx
    cli
    rep movsw
    sti
    popw %es
    testb $1, RunSector
    jz StartProgram
    // Just after a tick, so that the program reads the seed before the next one.
    movw 0x46C, %ax
AwaitTick:
    hlt
    cmpw 0x46C, %ax
    je AwaitTick
    cli
    movl RunSector + 4, %eax
    movl %eax, 0x46C
    movb $0, 0x470
    jmp StartProgram
TooLarge:
    movw $TooLargeMessage, %si
    jmp Refuse

// SplitCommand - the run sector's command line into ProgramName and ProgramTail.
SplitCommand:
    movw $RunSector + 8, %si
    movw $ProgramName, %di
    movw $15, %cx
NameChar:
    lodsb
    cmpb $' ', %al
    je NameEnd
    testb %al, %al
    jz NameEnd
    stosb
    loop NameChar
NameEnd:
    movb $0, (%di)
    decw %si
    movw $ProgramTail + 1, %di
    xorw %cx, %cx
TailChar:
    lodsb
    testb %al, %al
    jz TailEnd
    cmpw $126, %cx
    jae TailEnd
    stosb
    incw %cx
    jmp TailChar
TailEnd:
    movb $13, (%di)
    movb %cl, ProgramTail
    ret

// FindFile - the file table's entry named by the ASCIIZ text at ES:SI (any case)
// into BX; carry set when there is none. DS = 0.
FindFile:
    pushaw
    movw $Directory, %bx
FindEntry:
    cmpb $0, (%bx)
    je FindNone
    pushw %si
    xorw %di, %di
CompareChar:
    movb %es:(%si), %al
    cmpb $'a', %al
    jb Compare
    cmpb $'z', %al
    ja Compare
    subb $'a' - 'A', %al
Compare:
    cmpb (%bx, %di), %al
    jne FindNext
    testb %al, %al
    jz FindFound
    incw %si
    incw %di
    cmpw $16, %di
    jb CompareChar
FindNext:
    popw %si
    addw $EntrySize, %bx
    cmpw $Directory + 512, %bx
    jb FindEntry
FindNone:
    popaw
    stc
    ret
FindFound:
    popw %si
    movw %bx, FoundEntry
    popaw
    movw FoundEntry, %bx
    clc
    ret

// SetUpProcess - a PSP at FreeSegment for the file table entry BX, with ParentPsp,
// TerminateOffset and the tail at TailSegment:TailOffset, and the file loaded at
// its 100h. Returns ES = the PSP and makes it the current process; carry set when
// the file is too large for a .COM. DS = 0.
SetUpProcess:
    cmpl $MaxProgramSize, 20(%bx)
    ja SetUpTooLarge
    movw FreeSegment, %es
    xorw %di, %di
    xorw %ax, %ax
    movw $128, %cx
    rep stosw
    movw $0x20CD, %es:0
    movw MemoryTop, %ax
    movw %ax, %es:2
    // The vectors a DOS gives back when the process ends: 22h is where it goes then.
    movw TerminateOffset, %ax
    movw %ax, %es:0x0A
    movw $0, %es:0x0C
    cli
    movw %ax, 0x22 * 4
    movw $0, 0x22 * 4 + 2
    movw 0x23 * 4, %ax
    movw %ax, %es:0x0E
    movw 0x23 * 4 + 2, %ax
    movw %ax, %es:0x10
    movw 0x24 * 4, %ax
    movw %ax, %es:0x12
    movw 0x24 * 4 + 2, %ax
    movw %ax, %es:0x14
    sti
    movw ParentPsp, %ax
    movw %ax, %es:0x16
    // The command tail: its length byte, the text and the CR.
    pushw %ds
    movw TailSegment, %ds
    movw %cs:TailOffset, %si
    movw $0x80, %di
    movb (%si), %cl
    xorb %ch, %ch
    cmpw $126, %cx
    jbe TailFits
    movw $126, %cx
TailFits:
    movb %cl, %es:(%di)
    incw %si
    incw %di
    rep movsb
    movb $13, %es:(%di)
    popw %ds
    movw %es, CurrentPsp
    // The file, a sector at a time: SectorBuffer, then on to PSP:100h and up.
    movw 16(%bx), %ax
    movw 20(%bx), %cx
    addw $511, %cx
    shrw $9, %cx
    pushw %es
    movw %es, %dx
    addw $0x10, %dx
LoadSector:
    jcxz Loaded
    call ReadSector
    movw %dx, %es
    call CopySector
    incw %ax
    addw $0x20, %dx
    decw %cx
    jmp LoadSector
Loaded:
    popw %es
    clc
    ret
SetUpTooLarge:
    stc
    ret

// StartProgram - runs the .COM whose PSP is ES as DOS starts one: CS = DS = ES =
// SS = the PSP, IP = 100h, SP = FFFEh over a zero word (a RET reaches INT 20h).
StartProgram:
    cli
    movw %es, %ax
    movw %ax, %ss
    movw $0xFFFE, %sp
    movw $0, %es:0xFFFE
    movw %ax, %ds
    pushw $0x0202
    pushw %ax
    pushw $0x100
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %esi, %esi
    xorl %edi, %edi
    xorl %ebp, %ebp
    iret

Int20:
    pushw %cs
    popw %ds
    xorb %al, %al
    jmp Terminate

Int23:
    pushw %cs
    popw %ds
    movw $Int23Message, %si
    jmp Refuse

Int24:
    pushw %cs
    popw %ds
    movw $Int24Message, %si
    jmp Refuse

Int21:
    pushw %ds
    pushw %es
    pushal
    movw %sp, %bp
    pushw %cs
    popw %ds
    cld
    sti
    cmpb $0x09, %ah
    je DosPrint
    cmpb $0x25, %ah
    je DosSetVector
    cmpb $0x35, %ah
    je DosGetVector
    cmpb $0x4A, %ah
    je DosResize
    cmpb $0x4B, %ah
    je DosExec
    cmpb $0x4C, %ah
    je Terminate
    cmpb $0x4D, %ah
    je DosReturnCode
Unsupported:
    movw $RefusedFunction, %di
    movb %ah, %al
    call WriteHex2
    movw $RefusedMessage, %si
    jmp Refuse

// Back to the caller with carry clear, or set with AX = the DOS error code.
Succeed:
    andw $0xFFFE, FrameFlags(%bp)
    jmp Leave
Fail:
    movw %ax, FrameEax(%bp)
    orw $1, FrameFlags(%bp)
Leave:
    popal
    popw %es
    popw %ds
    iret

DosPrint:
    movw FrameDs(%bp), %es
    movw %dx, %si
PrintChar:
    movb %es:(%si), %al
    cmpb $'$', %al
    je Leave
    call PutChar
    incw %si
    jmp PrintChar

DosSetVector:
    movzbw %al, %bx
    shlw $2, %bx
    movw FrameDs(%bp), %ax
    cli
    movw %dx, (%bx)
    movw %ax, 2(%bx)
    jmp Leave

DosGetVector:
    movzbw %al, %bx
    shlw $2, %bx
    movw (%bx), %ax
    movw %ax, FrameEbx(%bp)
    movw 2(%bx), %ax
    movw %ax, FrameEs(%bp)
    jmp Leave

// Only the running program's own block, as a .COM shrinks itself before 4Bh.
DosResize:
    movw FrameEs(%bp), %ax
    cmpw CurrentPsp, %ax
    jne Unsupported
    addw %bx, %ax
    jc ResizeTooLarge
    cmpw MemoryTop, %ax
    ja ResizeTooLarge
    movw %ax, FreeSegment
    jmp Succeed
ResizeTooLarge:
    movw MemoryTop, %ax
    subw FrameEs(%bp), %ax
    movw %ax, FrameEbx(%bp)
    movw $8, %ax
    jmp Fail

// Load and run: DS:DX the file name, ES:BX the parameter block (environment,
// command tail, two FCBs: only the tail is used).
DosExec:
    testb %al, %al
    jnz Unsupported
    movw FrameEs(%bp), %es
    movw %es:2(%bx), %ax
    movw %ax, TailOffset
    movw %es:4(%bx), %ax
    movw %ax, TailSegment
    movw FrameDs(%bp), %es
    movw %dx, %si
    call FindFile
    jnc ExecFound
    movw $2, %ax
    jmp Fail
ExecFound:
    // A .COM gets a whole 64 KiB segment, above the caller's block.
    movw FreeSegment, %ax
    addw $0x1000, %ax
    jc ExecNoMemory
    cmpw MemoryTop, %ax
    ja ExecNoMemory
    movw CurrentPsp, %es
    movw %bp, %es:0x2E
    movw %ss, %es:0x30
    movw %es, ParentPsp
    movw $ExecReturn, TerminateOffset
    call SetUpProcess
    jc ExecTooLarge
    jmp StartProgram
ExecTooLarge:
    movw ParentPsp, %ax
    movw %ax, CurrentPsp
    movw $11, %ax
    jmp Fail
ExecNoMemory:
    movw $8, %ax
    jmp Fail

// Where a child's end comes back to, on the parent's stack of its 4Bh call.
ExecReturn:
    movw %sp, %bp
    pushw %cs
    popw %ds
    jmp Succeed

DosReturnCode:
    movzbw ReturnCode, %ax
    movw %ax, FrameEax(%bp)
    jmp Leave

// Terminate - ends the current process with code AL (DS = 0): the vectors 22h-24h
// back from its PSP, then to its parent's stack and 22h address, or EndRun.
Terminate:
    cli
    movb %al, ReturnCode
    movw CurrentPsp, %es
    movw %es, FreeSegment
    movw $3, %cx
    movw $0x0A, %si
    movw $0x22 * 4, %di
RestoreVector:
    movl %es:(%si), %eax
    movl %eax, (%di)
    addw $4, %si
    addw $4, %di
    loop RestoreVector
    movw %es:0x16, %ax
    testw %ax, %ax
    jz EndRun
    movw %ax, CurrentPsp
    movw %ax, %es
    movw %es:0x30, %ss
    movw %es:0x2E, %sp
    sti
    ljmpw *0x88

// EndRun - the first program has ended: report to the debug console, then quit.
EndRun:
    cli
    xorw %ax, %ax
    movw %ax, %ds
    movw %ax, %ss
    movw $0x7C00, %sp
    sti
    movw $ScreenMessage, %si
    call DebugLine
    movw $0xB800, %ax
    movw %ax, %es
    xorw %si, %si
DumpRow:
    movw $80, %cx
DumpCell:
    movw $HexBuffer, %di
    movb %es:(%si), %al
    call WriteHex2
    movb %es:1(%si), %al
    call WriteHex2
    movb $' ', (%di)
    cmpw $1, %cx
    jne CellEnd
    movb $0, (%di)
CellEnd:
    movb $0, 1(%di)
    pushw %si
    movw $HexBuffer, %si
    call DebugText
    popw %si
    addw $2, %si
    loop DumpCell
    movb $10, %al
    outb %al, $DebugPort
    cmpw $4000, %si
    jb DumpRow
    movw $CursorMessage, %si
    call DebugText
    movzbw 0x450, %ax
    incw %ax
    call DebugDecimal
    movb $' ', %al
    outb %al, $DebugPort
    movzbw 0x451, %ax
    incw %ax
    call DebugDecimal
    movb $10, %al
    outb %al, $DebugPort
    // The vectors that differ from those the program was started with.
    movw $VectorsMessage, %si
    call DebugText
    xorw %bx, %bx
CompareVector:
    movl (%bx), %eax
    cmpl VectorSnapshot(%bx), %eax
    je SameVector
    movb $' ', %al
    outb %al, $DebugPort
    movw $HexBuffer, %di
    movw %bx, %ax
    shrw $2, %ax
    call WriteHex2
    movb $0, (%di)
    movw $HexBuffer, %si
    call DebugText
SameVector:
    addw $4, %bx
    cmpw $0x400, %bx
    jb CompareVector
    movb $10, %al
    outb %al, $DebugPort
    movw $ExitMessage, %si
    call DebugText
    movzbw ReturnCode, %ax
    call DebugDecimal
    movb $10, %al
    outb %al, $DebugPort
    movb ReturnCode, %al
    movw $ExitPort, %dx
    outb %al, %dx
    cli
    hlt

// WriteHex2 - AL as two lower-case hex digits at DS:DI, DI moved past them.
WriteHex2:
    pushw %ax
    shrb $4, %al
    call HexDigit
    popw %ax
    andb $0x0F, %al
HexDigit:
    andb $0x0F, %al
    addb $'0', %al
    cmpb $'9', %al
    jbe HexStore
    addb $'a' - '9' - 1, %al
HexStore:
    movb %al, (%di)
    incw %di
    ret

// DebugText - the NUL-terminated text at DS:SI on the debug console only.
DebugText:
    pushaw
DebugNext:
    lodsb
    testb %al, %al
    jz DebugEnd
    outb %al, $DebugPort
    jmp DebugNext
DebugEnd:
    popaw
    ret

DebugLine:
    call DebugText
    pushw %ax
    movb $10, %al
    outb %al, $DebugPort
    popw %ax
    ret

// DebugDecimal - AX in decimal on the debug console.
DebugDecimal:
    pushaw
    movw $10, %bx
    xorw %cx, %cx
SplitDigit:
    xorw %dx, %dx
    divw %bx
    pushw %dx
    incw %cx
    testw %ax, %ax
    jnz SplitDigit
PutDigit:
    popw %ax
    addb $'0', %al
    outb %al, $DebugPort
    loop PutDigit
    popaw
    ret

MemoryTop:
    .word 0
FreeSegment:                // the first paragraph no process owns
    .word 0
CurrentPsp:
    .word 0
ParentPsp:
    .word 0
TerminateOffset:
    .word 0
TailOffset:
    .word 0
TailSegment:
    .word 0
FoundEntry:
    .word 0
ReturnCode:
    .byte 0
HexBuffer:
    .space 8
ScreenMessage:
    .asciz "loader: screen"
CursorMessage:
    .asciz "cursor "
VectorsMessage:
    .asciz "loader: vectors changed:"
ExitMessage:
    .asciz "loader: exit "
RefusedMessage:
    .ascii "loader: refused: INT 21h function "
RefusedFunction:
    .asciz "..h is not provided"
Int23Message:
    .asciz "loader: refused: INT 23h (Ctrl-C) has no handler here"
Int24Message:
    .asciz "loader: refused: INT 24h (critical error) has no handler here"
NotFoundMessage:
    .asciz "loader: refused: the program to run is not on the floppy"
TooLargeMessage:
    .asciz "loader: refused: the program is too large for a .COM"
