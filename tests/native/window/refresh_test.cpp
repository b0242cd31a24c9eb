// Which of the VGA's 70.086 frames a second a display shows: as many as it refreshes,
// spread evenly, and every frame on a display at 70 Hz or more.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "machine/vpc/vga.h"
#include "native/window/refresh.h"

namespace {

struct RefreshCase {
    int hertz;
    int shownMin, shownMax; // of 701 frames, 10 s of the VGA
    int longestSkip;        // frames skipped in a row, at most
};

const RefreshCase RefreshCases[] = {
    {50, 499, 501, 1},
    {60, 599, 601, 1},
    {75, 701, 701, 0},
    {144, 701, 701, 0},
};

class FramesShown : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(FramesShown, AsManyAsTheDisplayRefreshesSpreadEvenly)
{
    const RefreshCase& c = GetParam();
    DisplayRefresh refresh;
    int shown = 0, skipped = 0, longestSkip = 0;
    for (int64_t frame = 0; frame <= 700; frame++) {
        if (DisplayTakesFrame(refresh, VgaFrameStart(frame), c.hertz)) {
            shown++;
            skipped = 0;
        } else {
            longestSkip = std::max(longestSkip, ++skipped);
        }
    }
    EXPECT_GE(shown, c.shownMin);
    EXPECT_LE(shown, c.shownMax);
    EXPECT_LE(longestSkip, c.longestSkip);
}

// After a stall (the clock held back, then caught up), the display shows the first
// frame at once and goes on at its own rate: no burst of frames to catch up.
TEST_P(FramesShown, AfterAStallStartAgainAtTheDisplaysRate)
{
    const RefreshCase& c = GetParam();
    DisplayRefresh refresh;
    for (int64_t frame = 0; frame < 70; frame++)
        DisplayTakesFrame(refresh, VgaFrameStart(frame), c.hertz);
    EXPECT_TRUE(DisplayTakesFrame(refresh, VgaFrameStart(140), c.hertz));
    int shown = 0;
    for (int64_t frame = 141; frame <= 210; frame++)
        shown += DisplayTakesFrame(refresh, VgaFrameStart(frame), c.hertz);
    EXPECT_NEAR(shown, std::min(c.hertz, 70), 1);
}

INSTANTIATE_TEST_SUITE_P(Displays, FramesShown, ::testing::ValuesIn(RefreshCases),
                         [](const auto& info) { return std::to_string(info.param.hertz) + "Hz"; });

} // namespace
