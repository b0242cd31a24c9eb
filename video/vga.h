// VGA and BIOS primitives: mode sets, the 8x8 ROM font, the retrace wait, pixels,
// the DAC and the BIOS wait. Each is a few port accesses or one BIOS call.
#pragma once
#include <stdint.h>
#include "machine/machine.h"
#include "machine/vga_registers.h"

// Address of the video BIOS's 8x8 font: 256 glyphs of 8 bytes, top row first.
extern FarPtr RomFont;

void SetVideoMode(uint16_t mode);
void FetchRomFont();
void WaitVerticalRetrace();
void GetDacColor(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void DelayMs(uint16_t ms);

// PutPixel - store one palette index in the mode-13h frame buffer; no clipping.
inline void PutPixel(uint16_t x, uint16_t y, uint8_t color)
{
    FarWrite(FrameBufferSegment, static_cast<uint16_t>(y * 320u + x), color);
}

// SetDacColor - every DAC write sends its own index, then red, green, blue.
inline void SetDacColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    PortOut(DacWriteIndexPort, index);
    PortOut(DacDataPort, red);
    PortOut(DacDataPort, green);
    PortOut(DacDataPort, blue);
}
