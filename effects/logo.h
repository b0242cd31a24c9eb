// The logo: its picture, its 256-colour palette (which also holds the ribbon greys
// and the scroller colour) and the operations that put them on the screen.
#pragma once
#include <stdint.h>
#include "video/fade.h"

const uint16_t LogoStride = 183;  // bytes per stored row; column 182 is never shown
const uint16_t LogoWidth = 182;   // columns drawn
const uint16_t LogoHeight = 85;
const uint16_t PaletteBytes = 768;
const uint8_t ScrollerColor = 201;
// Where the graphics stage draws the logo: its first pixel lands at (61, 40).
const uint8_t LogoX = 60;
const uint8_t LogoY = 40;

// Palette indices, row-major, top row first; 0 is the background.
extern const uint8_t LogoImage[LogoStride * LogoHeight];
// The live palette, blue, green, red per entry; only entry 201 ever changes.
extern uint8_t LogoPalette[PaletteBytes];
// The palette as shipped, never written: entry 201's full colour.
extern const uint8_t LogoPaletteRef[PaletteBytes];

// Copies the picture with its first pixel at screen (x + 1, y), zeros included.
void DrawLogo(uint8_t x, uint8_t y);
// Writes all 256 entries of LogoPalette to the DAC.
void ShowLogoPalette();
// Fills `work` (red, green, blue) from LogoPalette (blue, green, red): the
// colours on the screen when the graphics stage ends, for the fade that follows.
void LogoPaletteToWork(Palette& work);
