// The intro's song: an HSC-Tracker module of 12 patterns, compiled at build time
// from assets/song.txt.
#pragma once
#include <stdint.h>

const uint16_t SongModuleSize = 1587 + 12 * 1152;
extern const uint8_t SongModule[SongModuleSize];
