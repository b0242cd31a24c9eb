// The palette fade: a range of DAC entries to black in 64 steps of one unit.
#pragma once
#include <stdint.h>

// A palette buffer: 256 entries of red, green, blue, 6-bit each.
typedef uint8_t Palette[768];

void FadePaletteOut(Palette& palette, uint8_t first, uint8_t last, uint8_t delay);
