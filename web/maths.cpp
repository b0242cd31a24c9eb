// The page's sine and power of two. Only tables use them, built once at the start:
// the intro's sine tables and DBOPL's wave and volume tables, all from angles below
// 200 and powers between 2^-12 and 2. The maths library's versions serve any argument
// at all, and their code and tables for that (the reduction of huge angles by a
// thousand digits of 2/pi, a table of 2^(i/128)) would cost the page 9 KB. These are
// within a unit or two of the last place for the arguments the tables use, which
// gives every table entry as the maths library gives it (tests/web/maths_test.cpp
// compares them, entry by entry).
#include "web/maths.h"
#include <stdint.h>

// The Taylor series of sin r and cos r for |r| <= pi/4, to the terms below 10^-17,
// nested: the series' successive ratios are -r^2/(n(n+1)).
static double SeriesSine(double r)
{
    static const double Ratios[] = {16 * 17, 14 * 15, 12 * 13, 10 * 11, 8 * 9, 6 * 7, 4 * 5, 2 * 3};
    double z = r * r, sum = 1;
    for (double ratio : Ratios)
        sum = 1 - z / ratio * sum;
    return r * sum;
}

static double SeriesCosine(double r)
{
    static const double Ratios[] = {15 * 16, 13 * 14, 11 * 12, 9 * 10, 7 * 8, 5 * 6, 3 * 4, 1 * 2};
    double z = r * r, sum = 1;
    for (double ratio : Ratios)
        sum = 1 - z / ratio * sum;
    return sum;
}

// x less the nearest multiple k of pi/2, then sin or cos of the rest by k's quadrant.
// pi/2 is taken in two parts: the first has 33 bits, so k times it is exact, and
// the two are pi/2 to within 4e-27.
double PageSine(double x)
{
    const double TwoOverPi = 0.63661977236758134308;
    const double HalfPiHigh = 1.57079632673412561417;
    const double HalfPiLow = 6.07710050650619224932e-11;
    double scaled = x * TwoOverPi;
    int64_t k = static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    double r = (x - static_cast<double>(k) * HalfPiHigh) - static_cast<double>(k) * HalfPiLow;
    switch (k & 3) {
    case 0: return SeriesSine(r);
    case 1: return SeriesCosine(r);
    case 2: return -SeriesSine(r);
    default: return -SeriesCosine(r);
    }
}

// 2^x = 2^k * e^(f ln 2), where k is the whole number nearest x and f = x - k is
// exact and at most 1/2; the series of e^t to t^14 is then good to 10^-17.
double PagePowerOfTwo(double x)
{
    const double Ln2 = 0.69314718055994530942;
    int64_t k = static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5);
    double t = (x - static_cast<double>(k)) * Ln2;
    double sum = 1;
    for (int n = 14; n >= 1; n--)
        sum = 1 + t / n * sum;
    for (; k > 0; k--)
        sum *= 2;
    for (; k < 0; k++)
        sum *= 0.5;
    return sum;
}

#if defined(__EMSCRIPTEN__)
// In the page's program these take the maths library's place.
extern "C" double sin(double x) { return PageSine(x); }
extern "C" double exp2(double x) { return PagePowerOfTwo(x); }
#endif
