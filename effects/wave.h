// The sine tables behind all motion of the graphics stage: two waves for the dot
// ribbons and one bounce for the scroller, built once before the first frame.
#pragma once
#include <stdint.h>

const uint16_t WaveLength = 201;    // read modulo 200: entry 200 repeats entry 0
const uint16_t BounceLength = 256;  // read modulo 255: entry 255 repeats entry 0

// 45 + 45 sin, two periods of 100 entries: 0..90.
extern uint8_t WaveA[WaveLength];
// 45 + 35 sin, two periods of 100 entries: 10..80.
extern uint8_t WaveB[WaveLength];
// 150 + 15 sin, four periods over entries 0..254: 135..165.
extern uint8_t BounceTable[BounceLength];

// Fills WaveA, then WaveB, then BounceTable, in extended precision where there is
// a coprocessor, in fixed point where there is none: the bytes are the same.
void BuildSineTables();
