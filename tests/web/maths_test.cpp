// The page's sine and power of two against the maths library's, on every table
// entry built from them: the intro's sine tables (the page's in double, the native
// program's in long double) and DBOPL's wave and multiplication tables, each formula
// as its source has it.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include "web/maths.h"

namespace {

// One table entry, from the page's maths (true) or the maths library's (false).
struct Table {
    const char* name;
    int length;
    int64_t (*entry)(bool page, int i);
};

// As effects/wave.cpp computes them, round(amplitude * sin(step * angle / divisor)):
// on the page in double with the page's sine, natively in long double with sinl.
template <int Angle, int StepFactor, int Divisor, int Amplitude>
int64_t WaveEntry(bool page, int i)
{
    const long double Pi = 3.14159265358979323846264338327950288L;
    int step = i * StepFactor;
    if (page) {
        double angle = static_cast<double>(Angle * Pi);
        return llrint(Amplitude * PageSine(step * angle / Divisor));
    }
    return llrintl(Amplitude * sinl(static_cast<long double>(step) * (Angle * Pi) / Divisor));
}

// As DBOPL's InitTables computes them.
double DboplPowerOfTwo(bool page, int i)
{
    double x = -1.0 + (255 - i * 8) * (1.0 / 256);
    return page ? PagePowerOfTwo(x) : exp2(x);
}

int64_t DboplMulEntry(bool page, int i)
{
    return static_cast<uint16_t>(0.5 + DboplPowerOfTwo(page, i) * (1 << 16));
}

int64_t DboplExponentialWaveEntry(bool page, int i)
{
    return static_cast<int16_t>(0.5 + DboplPowerOfTwo(page, i) * 4085);
}

int64_t DboplSineWaveEntry(bool page, int i)
{
    const double DboplPi = 3.14159265358979323846;
    double x = (i + 0.5) * (DboplPi / 512.0);
    return static_cast<int16_t>((page ? PageSine(x) : sin(x)) * 4084);
}

const Table Tables[] = {
    {"WaveA", 201, WaveEntry<4, 1, 200, 45>},
    {"WaveB", 201, WaveEntry<4, 1, 200, 35>},
    {"BounceTable", 256, WaveEntry<1, 8, 255, 15>},
    {"DBOPL MulTable", 384, DboplMulEntry},
    {"DBOPL sine wave", 512, DboplSineWaveEntry},
    {"DBOPL exponential wave", 256, DboplExponentialWaveEntry},
};

TEST(PageMaths, GiveEveryTableEntryAsTheMathsLibraryDoes)
{
    for (const Table& table : Tables)
        for (int i = 0; i < table.length; i++)
            EXPECT_EQ(table.entry(true, i), table.entry(false, i)) << table.name << " entry " << i;
}

// Beyond the tables' own arguments: every quadrant, both signs, and the powers of
// two that are exact, to within a few units of the last place.
TEST(PageMaths, StayWithinAFewUnitsOfTheLastPlace)
{
    for (double x = -200; x <= 200; x += 0.0137) {
        EXPECT_NEAR(PageSine(x), sin(x), 4e-16) << "sin " << x;
        EXPECT_NEAR(PagePowerOfTwo(x / 10) / exp2(x / 10), 1.0, 4e-16) << "2^" << x / 10;
    }
    for (int k = -30; k <= 30; k++)
        EXPECT_EQ(PagePowerOfTwo(k), ldexp(1.0, k)) << "2^" << k;
    EXPECT_EQ(PageSine(0), 0.0);
}

} // namespace
