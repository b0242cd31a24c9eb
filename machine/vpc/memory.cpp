// The virtual PC's memory.
#include "machine/vpc/memory.h"
#include <string.h>

static uint8_t Memory[MemorySize];

uint8_t* VpcMemory() { return Memory; }

void MemoryReset()
{
    memset(Memory, 0, sizeof Memory);
    Memory[BdaColumns] = 80;
    Memory[BdaRows] = 24;
}

uint16_t MemoryWord(uint32_t address) { return static_cast<uint16_t>(Memory[address] | Memory[address + 1] << 8); }

void SetMemoryWord(uint32_t address, uint16_t value)
{
    Memory[address] = value & 0xFF;
    Memory[address + 1] = value >> 8;
}
