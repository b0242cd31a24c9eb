// The random generator: uniform integers 0..n-1, seeded once from the clock.
#pragma once
#include <stdint.h>

void Randomize();                 // seed from the BIOS tick count
void RandomSeed(uint32_t seed);
uint16_t Random(uint16_t n);      // 0..n-1; 0 when n is 0

// Tests script the draws: a source replaces the generator until it is reset to null.
typedef uint16_t (*RandomSource)(uint16_t n);
void SetRandomSource(RandomSource source);
