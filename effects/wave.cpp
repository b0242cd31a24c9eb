// The sine tables, computed once. With a maths coprocessor they come from the
// x87's extended precision; a 386 or 486SX without one gets the same bytes from
// fixed-point arithmetic. The frame loops only look values up.
#include "effects/wave.h"
#include "machine/machine.h"

uint8_t WaveA[WaveLength];
uint8_t WaveB[WaveLength];
uint8_t BounceTable[BounceLength];

// The coprocessor path's arithmetic: the x87's extended precision on DOS and natively;
// double on the page, where long double is 128-bit software arithmetic that would
// cost it 2 KB. No product comes near enough a rounding edge for the two to differ.
#if defined(__EMSCRIPTEN__)
typedef double Real;
#else
typedef long double Real;
#endif

// Both the 64-bit-mantissa value of pi and the x87's own constant.
static const Real Pi = 3.14159265358979323846264338327950288L;

// One table: entry i = offset + round(amplitude * sin(i * stepFactor * angle / divisor)),
// where the angle is also given in quarter turns for the fixed-point path.
struct SineRule {
    uint8_t* table;
    uint16_t length;
    uint16_t stepFactor;
    Real angle;
    uint16_t quarterTurns;
    int32_t divisor;
    int32_t amplitude;
    int32_t offset;
};

static const SineRule Rules[] = {
    {WaveA, WaveLength, 1, 4 * Pi, 8, 200, 45, 45},
    {WaveB, WaveLength, 1, 4 * Pi, 8, 200, 35, 45},
    {BounceTable, BounceLength, 8, Pi, 2, 255, 15, 150},
};

// Sine in radians. The real-mode build has no maths library, so it asks the x87.
static Real Sine(Real angle)
{
#if defined(INTRO_DOS)
    long double result;
    asm("fsin" : "=t"(result) : "0"(angle));
    return result;
#elif defined(__EMSCRIPTEN__)
    return __builtin_sin(angle);
#else
    return __builtin_sinl(angle);
#endif
}

// Rounds to the nearest integer, ties to even, without the maths library.
static int32_t RoundToNearest(Real value)
{
    int32_t lower = static_cast<int32_t>(value);
    if (value < lower)
        lower -= 1;
    Real fraction = value - lower;
    if (fraction > 0.5 || (fraction == 0.5 && (lower & 1)))
        lower += 1;
    return lower;
}

// --- Fixed point: values in units of 2^-29 ------------------------------------------
static const int32_t One = 1 << 29;
static const int32_t HalfPi = 843314857; // pi/2 * 2^29

// sin x for 0 <= x <= pi/2 by its Taylor series to x^13 (error below 1e-7),
// evaluated inside out with the reciprocals of 2*3, 4*5, ..., 12*13.
static int32_t QuarterSine(int32_t x)
{
    static const int32_t Reciprocals[] = {One / 156, One / 110, One / 72, One / 42, One / 20, One / 6};
    int64_t square = (static_cast<int64_t>(x) * x) >> 29;
    int64_t sum = One;
    for (int32_t reciprocal : Reciprocals)
        sum = One - ((((square * sum) >> 29) * reciprocal) >> 29);
    return static_cast<int32_t>((x * sum) >> 29);
}

// round(amplitude * sin(quarters * pi/2 / divisor)). No product comes within 0.004 of
// a half, far more than the error here, so ties cannot arise.
static int32_t FixedSine(int32_t quarters, int32_t divisor, int32_t amplitude)
{
    int32_t quadrant = (quarters / divisor) % 4;
    int32_t rest = quarters % divisor;
    // rest/divisor of a quarter turn, with 32-bit arithmetic only.
    int32_t x = rest * (HalfPi / divisor) + rest * (HalfPi % divisor) / divisor;
    if (quadrant & 1)
        x = HalfPi - x;
    int64_t product = static_cast<int64_t>(amplitude) * QuarterSine(x);
    int32_t rounded = static_cast<int32_t>((product + (One / 2)) >> 29);
    return quadrant >= 2 ? -rounded : rounded;
}

void BuildSineTables()
{
    bool coprocessor = MachineHasFpu();
    for (const SineRule& rule : Rules)
        for (uint16_t i = 0; i <= rule.length - 1; ++i) {
            int32_t step = i * rule.stepFactor;
            int32_t wave = coprocessor
                               ? RoundToNearest(rule.amplitude * Sine(static_cast<Real>(step) * rule.angle / rule.divisor))
                               : FixedSine(step * rule.quarterTurns, rule.divisor, rule.amplitude);
            rule.table[i] = static_cast<uint8_t>(rule.offset + wave);
        }
}
