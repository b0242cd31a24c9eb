// The sine tables, computed once in extended precision. This is the only floating
// point in the intro; the frame loops only look values up.
#include "effects/wave.h"

uint8_t WaveA[WaveLength];
uint8_t WaveB[WaveLength];
uint8_t BounceTable[BounceLength];

// Both the 64-bit-mantissa value of pi and the x87's own constant.
static const long double Pi = 3.14159265358979323846264338327950288L;

// Sine in radians. The real-mode build has no maths library, so it asks the x87.
static long double Sine(long double angle)
{
#if defined(INTRO_DOS)
    long double result;
    asm("fsin" : "=t"(result) : "0"(angle));
    return result;
#else
    return __builtin_sinl(angle);
#endif
}

// Rounds to the nearest integer, ties to even, without the maths library.
static int32_t RoundToNearest(long double value)
{
    int32_t lower = static_cast<int32_t>(value);
    if (value < lower)
        lower -= 1;
    long double fraction = value - lower;
    if (fraction > 0.5L || (fraction == 0.5L && (lower & 1)))
        lower += 1;
    return lower;
}

// offset + round(amplitude * sin(step * angle / divisor)), cut to a byte.
static uint8_t SineByte(int32_t step, long double angle, int32_t divisor, int32_t amplitude, int32_t offset)
{
    long double sine = Sine(static_cast<long double>(step) * angle / divisor);
    return static_cast<uint8_t>(offset + RoundToNearest(amplitude * sine));
}

void BuildSineTables()
{
    for (uint16_t i = 0; i <= WaveLength - 1; ++i)
        WaveA[i] = SineByte(i, 4 * Pi, 200, 45, 45);
    for (uint16_t i = 0; i <= WaveLength - 1; ++i)
        WaveB[i] = SineByte(i, 4 * Pi, 200, 35, 45);
    for (uint16_t i = 0; i <= BounceLength - 1; ++i)
        BounceTable[i] = SineByte(8 * i, Pi, 255, 15, 150);
}
