// The DOS side of the machine boundary in real mode: interrupt vectors through
// INT 21h functions 35h and 25h, and the end of the process (4Ch).
#include "machine/machine.h"

FarPtr DosGetVector(uint8_t number)
{
    uint16_t ax = static_cast<uint16_t>(0x3500 | number);
    uint16_t bx;
    uint16_t segment;
    // The vector comes back in ES:BX; ES is the program's segment again afterwards.
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es"
                 : "+a"(ax), "=b"(bx), "=r"(segment)
                 :
                 : "cc");
    FarPtr vector;
    vector.segment = segment;
    vector.offset = bx;
    return vector;
}

void DosSetVector(uint8_t number, FarPtr vector)
{
    uint16_t ax = static_cast<uint16_t>(0x2500 | number);
    uint16_t dx = vector.offset;
    // DOS takes the vector in DS:DX, so DS leaves the program's segment briefly.
    asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax), "+d"(dx)
                 : "r"(vector.segment)
                 : "cc");
}

void DosExit(uint8_t code)
{
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | code)));
    __builtin_unreachable();
}
