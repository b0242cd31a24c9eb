// The BIOS side of the machine boundary in real mode: video (INT 10h), the wait
// (INT 15h), the keyboard (INT 16h) and the tick count in the BIOS data area.
// Every register a call may change is an output or a clobber of its asm: the
// compiler would otherwise keep using a value the BIOS has overwritten.
#include "machine/machine.h"

// Some video BIOSes change BP (and the high halves of 32-bit registers), so BP is
// saved around every INT 10h and the general registers are declared clobbered.

void BiosSetVideoMode(uint16_t ax)
{
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "cc");
}

uint8_t BiosVideoMode()
{
    uint16_t ax = 0x0F00;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "cc");
    return static_cast<uint8_t>(ax & 0x7F); // bit 7: the mode was set without clearing
}

FarPtr BiosFont8x8()
{
    uint16_t ax = 0x1130;
    uint16_t bx = 0x0300;
    // The table comes back in ES:BP; ES is the program's segment again afterwards.
    asm volatile("pushl %%ebp\n\tpushw %%es\n\t"
                 "int $0x10\n\t"
                 "movw %%es, %%ax\n\tmovw %%bp, %%bx\n\t"
                 "popw %%es\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "ecx", "edx", "esi", "edi", "cc");
    FarPtr font;
    font.segment = ax;
    font.offset = bx;
    return font;
}

void BiosSetCursor(uint8_t column, uint8_t row)
{
    uint16_t ax = 0x0200;
    uint16_t dx = static_cast<uint16_t>(row << 8 | column);
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "+d"(dx)
                 : "b"(static_cast<uint16_t>(0))
                 : "ecx", "esi", "edi", "cc");
}

// BiosCursor - INT 10h AH=03h for page 0: DH row, DL column.
static uint16_t BiosCursor()
{
    uint16_t ax = 0x0300;
    uint16_t dx;
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
                 : "+a"(ax), "=d"(dx)
                 : "b"(static_cast<uint16_t>(0))
                 : "ecx", "esi", "edi", "cc");
    return dx;
}

uint8_t BiosCursorColumn()
{
    return static_cast<uint8_t>(BiosCursor());
}

uint8_t BiosCursorRow()
{
    return static_cast<uint8_t>(BiosCursor() >> 8);
}

void BiosWait(uint32_t microseconds)
{
    uint16_t ax = 0x8600;
    uint16_t cx = static_cast<uint16_t>(microseconds >> 16);
    uint16_t dx = static_cast<uint16_t>(microseconds);
    // The result comes back in AX (and the carry flag, which nobody needs).
    asm volatile("int $0x15" : "+a"(ax), "+c"(cx), "+d"(dx) : : "cc");
}

bool BiosKeyAvailable()
{
    uint16_t ax = 0x0100;
    bool empty;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(empty));
    return !empty;
}

uint16_t BiosReadKey()
{
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax;
}

uint32_t BiosTickCount()
{
    // One 32-bit load, so the timer interrupt cannot split the count.
    uint32_t ticks;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:0x6C, %0"
                 : "=r"(ticks)
                 : "r"(static_cast<uint16_t>(0x40)));
    return ticks;
}

// Set by the start-up code, which probes for the coprocessor before anything runs.
extern "C" uint8_t FpuPresent;

bool MachineHasFpu() { return FpuPresent != 0; }
