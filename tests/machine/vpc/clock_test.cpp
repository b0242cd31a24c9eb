// Turning one clock's count into another's: the same results as a 128-bit product
// would give, at the edges of the divisor and for runs far longer than the intro.
#include <gtest/gtest.h>
#include "machine/vpc/clock.h"

namespace {

int64_t WideReference(int64_t count, int64_t multiplier, int64_t divisor)
{
    return static_cast<int64_t>(static_cast<__int128>(count) * multiplier / divisor);
}

TEST(ScaleCount, MatchesTheWideProductAtTheEdges)
{
    struct Scale {
        const char* name;
        int64_t multiplier, divisor;
        int64_t thousandDays; // the count a thousand days make
    };
    // VGA frames to nanoseconds and back, PIT counts to nanoseconds.
    const int64_t Days = 1000LL * 86400;
    const Scale scales[] = {{"frame start", NsPerSecond * 1796, 125875, Days * 125875 / 1796},
                            {"frame at", 125875, NsPerSecond * 1796, Days * NsPerSecond},
                            {"tick time", NsPerSecond, 1193182, Days * 1193182}};
    for (const Scale& s : scales) {
        // Around multiples of the divisor, and up to a thousand days.
        for (int64_t base : {int64_t{0}, s.divisor, 7 * s.divisor, s.thousandDays / 3, s.thousandDays}) {
            for (int64_t delta = -2; delta <= 2; delta++) {
                int64_t count = base + delta;
                EXPECT_EQ(ScaleCount(count, s.multiplier, s.divisor), WideReference(count, s.multiplier, s.divisor))
                    << s.name << " of " << count;
            }
        }
    }
}

} // namespace
