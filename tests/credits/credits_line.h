// The credits line as the screen must end up showing it, written out here apart
// from the program's own table so that a slip in either shows.
#pragma once
#include <stdint.h>

const char LineText[] = "\xC4\xCD Coded By Tandorak GFX By JEM OF [GLoW] \xCD\xC4";
const uint8_t LineColors[44] = {15, 15, 0, 8, 7, 15, 7, 8, 0, 7, 8, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 8,
                                 7, 15, 0, 7, 8, 0, 15, 15, 15, 0, 7, 8, 15, 15, 13, 13, 5, 13, 15, 0,
                                 15, 15};

// Entry k (1..44) goes to column 18 + k.
inline int ColumnOf(int entry) { return 18 + entry; }
inline uint8_t CharacterOf(int entry) { return static_cast<uint8_t>(LineText[entry - 1]); }
inline uint8_t ColorOf(int entry) { return LineColors[entry - 1]; }
