// The virtual PC's 1 MiB of real-mode memory, and where things lie in it: the
// interrupt vectors at 0, the BIOS data area at 400h, the video memory, the ROMs.
#pragma once
#include <stdint.h>
#include "machine/vga_registers.h"

const uint32_t MemorySize = 1u << 20;
// Above here lie the ROMs: writes there are lost.
const uint32_t RomStart = 0xC0000;

inline uint32_t Linear(uint16_t segment, uint16_t offset) { return (uint32_t(segment) << 4) + offset; }

// The video memory the VGA scans out: mode 13h's frame buffer and the text cells.
const uint32_t FrameBufferAddress = uint32_t(FrameBufferSegment) << 4;
const uint32_t TextAddress = uint32_t(TextSegment) << 4;

// BIOS data area fields (segment 0040h).
enum : uint32_t {
    BdaKeyHead = 0x41A,
    BdaKeyTail = 0x41C,
    BdaKeyBufferStart = 0x41E,
    BdaKeyBufferEnd = 0x43E,
    BdaVideoMode = 0x449,
    BdaColumns = 0x44A,
    BdaCursor = 0x450, // column, then row, for page 0
    BdaTickCount = 0x46C,
    BdaMidnight = 0x470,
    BdaBreakFlag = 0x471,
    BdaRows = 0x484,
};

struct Memory {
    uint8_t bytes[MemorySize];
};

// All of memory cleared, the BIOS data area's screen size set for 80x25.
void MemoryPowerOn(Memory& memory);
uint16_t MemoryWord(const Memory& memory, uint32_t address);
void MemorySetWord(Memory& memory, uint32_t address, uint16_t value);
uint32_t MemoryLong(const Memory& memory, uint32_t address);
void MemorySetLong(Memory& memory, uint32_t address, uint32_t value);
