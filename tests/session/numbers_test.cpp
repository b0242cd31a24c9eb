// The command lines' seconds: each text of the shared table means its time to the
// nanosecond, or is refused.
#include <gtest/gtest.h>
#include "session/numbers.h"
#include "tests/support/seconds_cases.h"

TEST(Numbers, SecondsMeanTheirTimeToTheNanosecondOrAreRefused)
{
    for (const SecondsCase& test : SecondsCases) {
        Nanoseconds time = -1;
        bool taken = ParseSeconds(test.text, time);
        EXPECT_EQ(taken, test.nanoseconds >= 0) << "'" << test.text << "'";
        if (taken)
            EXPECT_EQ(time, test.nanoseconds) << "'" << test.text << "'";
    }
}
