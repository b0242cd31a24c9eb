// Shared set-up for the graphics-stage tests: the virtual PC in mode 13h with the
// wave tables built, the logo palette in the DAC and the logo drawn, as the intro
// has it just before the effect starts.
#pragma once
#include <string.h>
#include <vector>
#include "effects/logo.h"
#include "effects/stage.h"
#include "effects/wave.h"
#include "machine/vpc/vpc.h"
#include "tests/support/test_machine.h"
#include "video/vga.h"

inline uint8_t* FrameBufferMemory()
{
    return VpcMemory() + Linear(FrameBufferSegment, 0);
}

inline uint8_t ScreenPixel(uint16_t x, uint16_t y)
{
    return FrameBufferMemory()[y * 320u + x];
}

// Puts back the shipped palette: the colour pulse of an earlier test may have
// left entry 201 faded.
inline void RestoreLogoPalette()
{
    memcpy(LogoPalette, LogoPaletteRef, PaletteBytes);
}

inline void StartGraphicsStage(const VpcConfig& config = VpcConfig{})
{
    VpcPowerOn(TestMachine(), config);
    RestoreLogoPalette();
    SetUpGraphicsStage();
}

// The logo's pixel at screen (x, y) as DrawLogo(60, 40) puts it there.
inline uint8_t LogoPixelAt(uint16_t x, uint16_t y)
{
    return LogoImage[(y - 40) * LogoStride + (x - 61)];
}

inline bool InLogoRectangle(uint16_t x, uint16_t y)
{
    return x >= 61 && x <= 242 && y >= 40 && y <= 124;
}

inline bool IsRibbonColor(uint8_t color)
{
    return color >= 108 && color <= 153 && (color - 108) % 5 == 0;
}
