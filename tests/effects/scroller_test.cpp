// The wave scroller and the colour pulse of index 201.
#include <gtest/gtest.h>
#include "effects/effect.h"
#include "effects/scroller.h"
#include "machine/vpc/trace.h"
#include "tests/effects/effects_fixture.h"
#include "session/key_script.h"

namespace {

// Each ROM font glyph is eight bytes, one per row, with bit 0x80 the leftmost column. Code 65, row
// 3 sits at offset + 523.
uint8_t GlyphRow(uint8_t code, uint16_t row)
{
    return FarRead(RomFont.segment, static_cast<uint16_t>(RomFont.offset + 8 * code + row));
}

// The byte at (x, y) of the video segment, rows 200 and below included.
uint8_t SegmentPixel(uint16_t x, uint16_t y)
{
    // The 16-bit cast wraps the offset inside the 64 KB segment. Row 204 therefore reads 65280 +
    // x, past the 64000 visible bytes.
    return FrameBufferMemory()[static_cast<uint16_t>(y * 320u + x)];
}

// One frame as the effect loop runs it after the retrace.
void RunScrollerFrame()
{
    ++FrameCount;
    UpdateScroller();
    UpdateColorPulse();
}

TEST(Scroller, FirstFrameErasesAtPhaseMinusOneAndDrawsAtPhaseZero)
{
    StartGraphicsStage();
    ResetScroller();
    const uint8_t other = 0x77;
    // Rows 161..204 of columns 50..260 are filled with a marker. Every byte the first frame erases
    // or draws must then differ from it, and bytes outside the cells must keep it.
    for (uint16_t y = 161; y <= 204; ++y)
        for (uint16_t x = 50; x <= 260; ++x)
            FrameBufferMemory()[y * 320 + x] = other;
    UpdateScroller();
    EXPECT_EQ(ScrollPhase, 1);
    // Cells run from 1 to MessageLength + 1; the last has no character. Cell 1 is at x 58, erased
    // at BounceTable[1] + 28 = 179 and drawn at BounceTable[2] + 28 = 181.
    for (uint16_t l = 1; l <= MessageLength + 1; ++l) {
        uint16_t x = CellX(l);
        EXPECT_EQ(x, 50 + 8 * l);
        EXPECT_EQ(BounceIndex(-1, l), 2 * l - 1);
        EXPECT_EQ(BounceIndex(0, l), 2 * l);
        uint16_t erased = BounceTable[2 * l - 1] + 28, drawn = BounceTable[2 * l] + 28;
        // Byte 0 of a message is its length, so character l sits at index l.
        uint8_t code = l <= MessageLength ? Messages[0][l] : ' ';
        for (uint16_t row = 0; row <= 7; ++row)
            for (uint16_t column = 0; column <= 7; ++column) {
                bool ink = l <= MessageLength && (GlyphRow(code, row) & (0x80 >> column));
                uint8_t pixel = SegmentPixel(x + column, drawn + row);
                if (ink)
                    EXPECT_EQ(pixel, ScrollerColor) << "cell " << l << " row " << row << " column " << column;
                else if (drawn + row >= erased && drawn + row <= erased + 7)
                    EXPECT_EQ(pixel, 0) << "cell " << l << " row " << row << " column " << column;
            }
        for (uint16_t row = 0; row <= 7; ++row)
            EXPECT_NE(SegmentPixel(x, erased + row), other) << "cell " << l << " erased row " << row;
    }
    // Cells 8..17 bounce on entries 16..34, the crest of 165: their last row is row 200.
    EXPECT_EQ(BounceTable[16] + 28, 193);
    // Columns 250 and 57 lie just past the last cell and just before the first.
    EXPECT_EQ(SegmentPixel(CellX(24) + 8, 180), other) << "nothing right of the 24th cell";
    EXPECT_EQ(SegmentPixel(CellX(1) - 1, 180), other) << "nothing left of the first cell";
}

TEST(Scroller, BounceIndexStaysInRangeForFortyThousandFrames)
{
    StartGraphicsStage();
    ResetScroller();
    // At frame 255 the phase is 0 again. BounceIndex(-1, 1) must then equal (254 + 2) % 255 = 1,
    // the same as 2 * 1 - 1 on the first frame.
    for (int32_t frame = 1; frame <= 40000; ++frame) {
        UpdateScroller();
        ASSERT_EQ(ScrollPhase, frame % 255) << "frame " << frame;
        for (uint16_t l = 1; l <= MessageLength + 1; ++l) {
            // Held modulo 255, the phase gives the indices an unbounded counter would.
            ASSERT_EQ(BounceIndex(ScrollPhase, l), (frame + 2 * l) % 255);
            ASSERT_EQ(BounceIndex(static_cast<int16_t>(ScrollPhase - 1), l), (frame - 1 + 2 * l) % 255);
        }
    }
}

// Which frames of a cycle write DAC entry 201, and what the colour is after them.
TEST(ColorPulse, StepsOnlyInTheFadeFramesOfEachCycle)
{
    StartGraphicsStage();
    ResetScroller();
    // A DAC write of entry 201 shows in the trace as an Out of 201 to the DAC write-index port.
    std::vector<std::pair<int, uint16_t>> writes;  // (cycle, FrameCount) of each DAC write of 201
    std::vector<DacColor> colorAfter;
    int cycle = 1;
    VpcCaptureTrace(true);
    for (int frame = 1; frame <= 3 * CycleFrames; ++frame) {
        VpcClearTrace();
        ++FrameCount;
        // The count is taken before UpdateColorPulse, which wraps FrameCount to 0 at CycleFrames,
        // so the cycle is advanced on that count.
        uint16_t count = FrameCount;
        UpdateColorPulse();
        for (const TraceEvent& e : VpcTraceEvents())
            if (e.kind == TraceKind::Out && e.a == DacWriteIndexPort && e.b == ScrollerColor)
                writes.push_back({cycle, count});
        colorAfter.push_back(VpcDac(ScrollerColor));
        if (count == CycleFrames)
            ++cycle;
    }
    VpcCaptureTrace(false);
    // The first cycle starts at the full colour and has no fade-in. Later cycles write on frames
    // 1..FadeInEnd, and every cycle writes from FadeOutStart up to CycleFrames - 1.
    std::vector<std::pair<int, uint16_t>> expected;
    for (int c = 1; c <= 3; ++c) {
        if (c > 1)
            for (uint16_t f = 1; f <= FadeInEnd; ++f)
                expected.push_back({c, f});
        for (uint16_t f = FadeOutStart; f <= CycleFrames - 1; ++f)
            expected.push_back({c, f});
    }
    EXPECT_EQ(writes, expected);
    // Entry f of cycle c sits at (c - 1) * CycleFrames + f - 1, because each cycle pushes
    // CycleFrames colours starting with count 1.
    auto at = [&](int c, int f) { return colorAfter[(c - 1) * CycleFrames + f - 1]; };
    struct Expect {
        int cycle, frame;
        DacColor color;
    };
    // Each channel moves by one per frame. Fading in, red stops at 49 on frame 49 while blue
    // reaches 63 on frame 63. Fading out, 31 steps after frame 259 give 49 - 31 = 18 and 63 - 31 =
    // 32 at frame 290.
    const Expect colors[] = {
        {1, 259, {49, 0, 63}}, {1, 260, {48, 0, 62}}, {1, 323, {0, 0, 0}}, {1, 324, {0, 0, 0}},
        {2, 1, {1, 0, 1}},     {2, 49, {49, 0, 49}},  {2, 63, {49, 0, 63}}, {2, 144, {49, 0, 63}},
        {2, 290, {18, 0, 32}},
    };
    for (const Expect& e : colors) {
        DacColor c = at(e.cycle, e.frame);
        EXPECT_EQ(c.red, e.color.red) << "cycle " << e.cycle << " frame " << e.frame;
        EXPECT_EQ(c.green, e.color.green) << "cycle " << e.cycle << " frame " << e.frame;
        EXPECT_EQ(c.blue, e.color.blue) << "cycle " << e.cycle << " frame " << e.frame;
    }
    RestoreLogoPalette();
}

TEST(ColorPulse, SwitchesMessagesInTurnAtTheEndOfEachCycle)
{
    StartGraphicsStage();
    ResetScroller();
    // MessageIndex is 1-based, and the order must run 1, 2, 3 and back to 1. Each switch copies
    // the length byte plus MessageLength characters into CurrentMessage.
    std::vector<uint8_t> order{MessageIndex};
    for (int frame = 1; frame <= 3 * CycleFrames; ++frame) {
        RunScrollerFrame();
        if (frame % CycleFrames == 0) {
            EXPECT_EQ(FrameCount, 0);
            order.push_back(MessageIndex);
            EXPECT_EQ(memcmp(CurrentMessage, Messages[MessageIndex - 1], 1 + MessageLength), 0);
        } else {
            EXPECT_EQ(FrameCount, frame % CycleFrames);
        }
        EXPECT_FALSE(FadingIn && FadingOut);
    }
    EXPECT_EQ(order, (std::vector<uint8_t>{1, 2, 3, 1}));
    RestoreLogoPalette();
}

TEST(Messages, HaveTheirLayouts)
{
    for (uint8_t m = 0; m <= MessageCount - 1; ++m)
        EXPECT_EQ(Messages[m][0], MessageLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Messages[0]) + 1, MessageLength),
              "    \xC4  pEACH mINT  \xC4   ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Messages[1]) + 1, MessageLength), "   - 100% Pure Muzik - ");
    // The third message is checked only by its shape: a six-character lead, thirteen digits and
    // dots with the dots at offsets 3 and 5, and a four-character tail.
    std::string contact(reinterpret_cast<const char*>(Messages[2]) + 1, MessageLength);
    EXPECT_EQ(contact.substr(0, 6), "    - ");
    EXPECT_EQ(contact.substr(19), " -  ");
    const std::string number = contact.substr(6, 13);
    for (size_t i = 0; i < number.size(); ++i)
        EXPECT_TRUE(i == 3 || i == 5 ? number[i] == '.' : isdigit(static_cast<unsigned char>(number[i]))) << number;
}

TEST(ColorPulse, KeyDuringAFadeLeavesTheLiveColorInTheDac)
{
    StartGraphicsStage();
    // The effect's first frame is the one after the current. The key lands 1 ms into frame first +
    // 289.
    int64_t first = VgaFrameAt(VpcNow()) + 1;
    // Halfway through the first fade-out.
    ScriptKey(VgaFrameStart(first + 289) + NsPerMs, KeyStroke{Key::Space, 0});
    RunEffect(4, 2, 2, 4);
    DacColor dac = VpcDac(ScrollerColor);
    // The live palette is stored blue first, so the DAC's red must match byte + 2. Blue strictly
    // between 0 and 63 shows the fade was cut off part way while LogoPaletteRef still holds 63.
    EXPECT_EQ(dac.red, LogoPalette[3 * ScrollerColor + 2]);
    EXPECT_EQ(dac.green, LogoPalette[3 * ScrollerColor + 1]);
    EXPECT_EQ(dac.blue, LogoPalette[3 * ScrollerColor]);
    EXPECT_GT(dac.blue, 0);
    EXPECT_LT(dac.blue, 63);
    EXPECT_EQ(LogoPaletteRef[3 * ScrollerColor], 63);
    // Every entry but 201 must show its live blue.
    for (uint16_t i = 0; i <= 255; ++i)
        if (i != ScrollerColor)
            ASSERT_EQ(VpcDac(static_cast<uint8_t>(i)).blue, LogoPalette[3 * i]) << i;
    RestoreLogoPalette();
}

}  // namespace
