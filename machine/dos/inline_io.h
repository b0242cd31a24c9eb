// Port and far-memory access for the real-mode build. Inline: the pixel and DAC
// paths call them for every dot and every colour component.
#pragma once
#include <stdint.h>

inline uint8_t PortIn(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void PortOut(uint16_t port, uint8_t value)
{
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

// Far memory goes through FS: DS, ES and SS must stay the program's segment,
// because the compiler's string instructions and pointers to locals rely on it.
// The offset sits zero-extended in a 32-bit register, as the compiler addresses.
inline uint8_t FarRead(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)));
    return value;
}

inline void FarWrite(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value));
}

// String stores through ES, given back at once for the compiler's own use: whole
// double words first, then any odd bytes.
inline void FarFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value)
{
    uint32_t di = offset, cx = count / 4u;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosl\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(value * 0x01010101u), "r"(segment)
                 : "memory");
    cx = count % 4u;
    if (cx != 0)
        asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosb\n\tpopw %%es"
                     : "+D"(di), "+c"(cx)
                     : "a"(value), "r"(segment)
                     : "memory");
}
