// The page's sine and power of two against the maths library's, on every table
// entry built from them: the intro's sine tables and DBOPL's wave and multiplication
// tables, each formula as its source has it.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <functional>
#include "web/maths.h"

namespace {

using Maths = std::function<double(double)>;

struct Table {
    const char* name;
    int length;
    std::function<int64_t(const Maths& sine, const Maths& powerOfTwo, int i)> entry;
};

// As effects/wave.cpp computes them: offset + round(amplitude * sin(step * angle / divisor)).
int64_t WaveEntry(const Maths& sine, long double angle, int step, int divisor, int amplitude)
{
    double x = static_cast<double>(static_cast<long double>(step) * angle / divisor);
    return llrint(amplitude * sine(x));
}

const long double Pi = 3.14159265358979323846264338327950288L;
const double DboplPi = 3.14159265358979323846;

const Table Tables[] = {
    {"WaveA", 201, [](const Maths& sine, const Maths&, int i) { return WaveEntry(sine, 4 * Pi, i, 200, 45); }},
    {"WaveB", 201, [](const Maths& sine, const Maths&, int i) { return WaveEntry(sine, 4 * Pi, i, 200, 35); }},
    {"BounceTable", 256, [](const Maths& sine, const Maths&, int i) { return WaveEntry(sine, Pi, 8 * i, 255, 15); }},
    {"DBOPL MulTable", 384,
     [](const Maths&, const Maths& powerOfTwo, int i) {
         return static_cast<int64_t>(static_cast<uint16_t>(0.5 + powerOfTwo(-1.0 + (255 - i * 8) * (1.0 / 256)) * (1 << 16)));
     }},
    {"DBOPL sine wave", 512,
     [](const Maths& sine, const Maths&, int i) {
         return static_cast<int64_t>(static_cast<int16_t>(sine((i + 0.5) * (DboplPi / 512.0)) * 4084));
     }},
    {"DBOPL exponential wave", 256,
     [](const Maths&, const Maths& powerOfTwo, int i) {
         return static_cast<int64_t>(static_cast<int16_t>(0.5 + powerOfTwo(-1.0 + (255 - i * 8) * (1.0 / 256)) * 4085));
     }},
};

TEST(PageMaths, GiveEveryTableEntryAsTheMathsLibraryDoes)
{
    const Maths librarySine = [](double x) { return sin(x); };
    const Maths libraryPowerOfTwo = [](double x) { return exp2(x); };
    for (const Table& table : Tables)
        for (int i = 0; i < table.length; i++)
            EXPECT_EQ(table.entry(PageSine, PagePowerOfTwo, i), table.entry(librarySine, libraryPowerOfTwo, i))
                << table.name << " entry " << i;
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
