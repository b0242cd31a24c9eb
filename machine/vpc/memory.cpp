// The virtual PC's memory.
#include "machine/vpc/memory.h"
#include <string.h>

// Clears all memory, sets the BIOS data area's screen size, and reads and writes memory as
// little-endian words and longs, the low byte at the lower address. Longs are built from two
// words.
void MemoryPowerOn(Memory& memory)
{
    memset(memory.bytes, 0, sizeof memory.bytes);
    memory.bytes[BdaColumns] = 80;
    // The BIOS data area keeps the row count less one: 24 means 25 rows.
    memory.bytes[BdaRows] = 24;
}

uint16_t MemoryWord(const Memory& memory, uint32_t address)
{
    return static_cast<uint16_t>(memory.bytes[address] | memory.bytes[address + 1] << 8);
}

void MemorySetWord(Memory& memory, uint32_t address, uint16_t value)
{
    memory.bytes[address] = value & 0xFF;
    memory.bytes[address + 1] = value >> 8;
}

uint32_t MemoryLong(const Memory& memory, uint32_t address)
{
    return MemoryWord(memory, address) | uint32_t(MemoryWord(memory, address + 2)) << 16;
}

void MemorySetLong(Memory& memory, uint32_t address, uint32_t value)
{
    MemorySetWord(memory, address, value & 0xFFFF);
    MemorySetWord(memory, address + 2, value >> 16);
}
