// The logo asset, its palette allocation, and the three logo operations.
#include <gtest/gtest.h>
#include <set>
#include "effects/effect.h"
#include "intro/intro.h"
#include "tests/effects/effects_fixture.h"

namespace {

// LogoPaletteRef keeps each entry as three bytes in blue, green, red order, so this reverses them
// into a DacColor. For entry 201 it reads bytes 605, 604 and 603, giving red 49, green 0, blue 63.
DacColor Shipped(uint16_t i)
{
    return {LogoPaletteRef[3 * i + 2], LogoPaletteRef[3 * i + 1], LogoPaletteRef[3 * i]};
}

void ExpectColor(DacColor actual, DacColor expected, const std::string& what)
{
    EXPECT_EQ(actual.red, expected.red) << what;
    EXPECT_EQ(actual.green, expected.green) << what;
    EXPECT_EQ(actual.blue, expected.blue) << what;
}

TEST(LogoPalette, KeepsTheAllocationTheOtherEffectsRelyOn)
{
    for (uint16_t i = 0; i <= 255; ++i) {
        DacColor c = Shipped(i);
        std::string what = "entry " + std::to_string(i);
        // The palette is checked range by range: 1..88 logo colours, 89..96 black, 97..159 greys,
        // 160..190 greens, 201 the scroller, and every other entry black.
        if (i >= 1 && i <= 88) {
            // Shades of blue, violet and lavender: blue leads.
            EXPECT_GE(c.blue, c.red) << what;
            EXPECT_GE(c.blue, c.green) << what;
            EXPECT_GT(c.blue, 0) << what;
            if (i >= 2 && i <= 80)
                EXPECT_GE(c.red, Shipped(i - 1).red) << what << ": 1..80 sorted by red";
            if (i >= 81)
                EXPECT_LE(c.blue, 31) << what << ": a dark tone";
        } else if (i >= 97 && i <= 159) {
            // Each grey entry has the level i - 96 on all three channels, so 97 is level 1 and 159
            // is the full 63.
            uint8_t level = static_cast<uint8_t>(i - 96);
            ExpectColor(c, {level, level, level}, what + ": grey ramp");
        } else if (i >= 160 && i <= 190) {
            // The green ramp falls by two per entry in two runs. 160 gives 63 and 175 gives 33,
            // then it restarts lower, so 176 gives 30 and 190 gives 2.
            uint8_t green = static_cast<uint8_t>(i <= 175 ? 63 - 2 * (i - 160) : 30 - 2 * (i - 176));
            ExpectColor(c, {0, green, 0}, what + ": green ramp");
        } else if (i == ScrollerColor) {
            ExpectColor(c, {49, 0, 63}, "ScrollerColor");
        } else {
            ExpectColor(c, {0, 0, 0}, what + ": black");
        }
    }
}

TEST(LogoImage, UsesExactlyTheLogoColorsOnAMostlyEmptyBackground)
{
    std::set<uint8_t> used;
    unsigned zeros = 0;
    for (uint16_t r = 0; r <= LogoHeight - 1; ++r)
        for (uint16_t c = 0; c <= LogoWidth - 1; ++c) {
            uint8_t pixel = LogoImage[r * LogoStride + c];
            used.insert(pixel);
            zeros += pixel == 0;
        }
    // 89 distinct values whose largest is 88 means each of 0..88 appears at least once. So the
    // image uses every logo entry plus background 0, and nothing else.
    EXPECT_EQ(used.size(), 89u);
    EXPECT_EQ(*used.rbegin(), 88);
    // Multiplying both sides by 5 keeps the three-fifths threshold in whole numbers.
    EXPECT_GE(zeros * 5, 3u * LogoWidth * LogoHeight) << "at least three fifths background";
}

// The ribbons ignore the logo on its top row, so a logo pixel there that a dot
// can reach would be erased by the dot's trail.
TEST(LogoImage, KeepsItsTopRowClearOfEveryRibbonPosition)
{
    VpcPowerOn(TestMachine(), VpcConfig{}); // the tables are built with the coprocessor
    BuildSineTables();
    const RibbonStrides strides{4, 2, 2, 4};
    RibbonPhases phases = StartPhases();
    // Ribbon 0 is stepped with the strides RunEffect(4, 2, 2, 4) uses. Only y 40 is checked, the
    // logo's top row, so LogoImage[x - 61] is that row's column.
    for (int frame = 0; frame < 100 + 2 * RibbonCount; ++frame) {
        for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
            uint16_t x = RibbonX(strides, phases, 0, k), y = RibbonY(strides, phases, 0, k);
            if (y == 40 && x >= 61 && x <= 242)
                EXPECT_EQ(LogoImage[x - 61], 0) << "dot at x " << x;
        }
        AdvancePhases(phases);
    }
}

TEST(ShowLogoPalette, LoadsEveryEntryIntoTheDacAsRedGreenBlue)
{
    StartGraphicsStage();
    for (uint16_t i = 0; i <= 255; ++i)
        ExpectColor(VpcDac(static_cast<uint8_t>(i)), Shipped(i), "DAC entry " + std::to_string(i));
    ExpectColor(VpcDac(201), {49, 0, 63}, "ScrollerColor");
    ExpectColor(VpcDac(108), {12, 12, 12}, "ribbon 0");
    ExpectColor(VpcDac(0), {0, 0, 0}, "background");
}

TEST(DrawLogo, CopiesTheWholeRectangleAndNothingElse)
{
    StartGraphicsStage();
    const uint8_t other = 0xEE;
    // 64000 bytes is the whole 320 by 200 screen. The loops below look one pixel beyond the logo
    // on each side, so an overrun by DrawLogo would leave a non-0xEE byte there.
    memset(FrameBufferMemory(), other, 64000);
    DrawLogo(60, 40);
    for (uint16_t y = 39; y <= 125; ++y)
        for (uint16_t x = 60; x <= 243; ++x) {
            if (InLogoRectangle(x, y))
                ASSERT_EQ(ScreenPixel(x, y), LogoPixelAt(x, y)) << "at " << x << "," << y;
            else
                ASSERT_EQ(ScreenPixel(x, y), other) << "outside, at " << x << "," << y;
        }
    EXPECT_EQ(ScreenPixel(61, 40), LogoImage[0]);
    EXPECT_EQ(ScreenPixel(242, 124), LogoImage[84 * LogoStride + 181]);
    // The screen held 0xEE before, so reading 0 here shows DrawLogo copies background pixels
    // rather than skipping them.
    EXPECT_EQ(ScreenPixel(61, 40), 0) << "the background is written, not skipped";
}

// Only the live copy of entry 201 is altered: its blue byte becomes 31 and its red byte 17.
// WorkPalette must then hold red first (17 at 603) and blue last (31 at 605), while LogoPaletteRef
// keeps 63.
TEST(LogoPaletteToWork, CopiesTheLiveColorsNotTheShippedOnes)
{
    RestoreLogoPalette();
    LogoPalette[3 * ScrollerColor] = 31;      // blue
    LogoPalette[3 * ScrollerColor + 2] = 17;  // red
    LogoPaletteToWork(WorkPalette);
    for (uint16_t i = 0; i <= 255; ++i) {
        ASSERT_EQ(WorkPalette[3 * i], LogoPalette[3 * i + 2]) << i;
        ASSERT_EQ(WorkPalette[3 * i + 1], LogoPalette[3 * i + 1]) << i;
        ASSERT_EQ(WorkPalette[3 * i + 2], LogoPalette[3 * i]) << i;
    }
    EXPECT_EQ(WorkPalette[3 * 201], 17);
    EXPECT_EQ(WorkPalette[3 * 201 + 2], 31);
    EXPECT_EQ(LogoPaletteRef[3 * ScrollerColor], 63);
    // Puts the shipped colours back so later tests start from LogoPaletteRef.
    RestoreLogoPalette();
}

}  // namespace
