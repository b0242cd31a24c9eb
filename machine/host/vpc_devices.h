// What the virtual PC's devices offer one another; not for the intro or front ends.
#pragma once
#include <stdint.h>
#include "machine/host/vpc.h"

// The code-page-437 fonts, converted from openly licensed console fonts at build time.
extern const uint8_t Font8x8[256 * 8];
extern const uint8_t Font8x16[256 * 16];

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

void VgaReset();
void VgaSetMode(uint8_t mode, bool clear);
void VgaPortOut(uint16_t port, uint8_t value);
uint8_t VgaPortIn(uint16_t port);

void KeyboardReset();
bool KeyboardHasKey();
uint16_t KeyboardTakeKey();
void KeyboardFlush();

void InterruptsReset();
void DrawPromptScreen();
