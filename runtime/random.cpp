// The random generator: a 32-bit xorshift, seeded once from the clock.
#include "runtime/random.h"
#include "machine/machine.h"

static uint32_t State = 1;
static RandomSource Source;

void RandomSeed(uint32_t seed) { State = seed ? seed : 0x9E3779B9u; }
void Randomize() { RandomSeed(BiosTickCount() * 2654435761u); }
void SetRandomSource(RandomSource source) { Source = source; }

static uint32_t NextRandom()
{
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
}

// Uniform without bias: draws that fall in the incomplete last round are redrawn.
uint16_t Random(uint16_t n)
{
    if (Source)
        return Source(n);
    if (n == 0)
        return 0;
    uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
    uint32_t value;
    do
        value = NextRandom();
    while (value >= limit);
    return static_cast<uint16_t>(value % n);
}
