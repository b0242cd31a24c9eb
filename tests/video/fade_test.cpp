// The palette fade: its steps, its range and its waits.
#include "tests/support/machine_fixture.h"
#include "video/fade.h"
#include "video/vga.h"

namespace {

struct DacWrite {
    Nanoseconds time;
    uint8_t index, red, green, blue;
};

// The DAC writes in the trace: an index to 3C8h, then three levels to 3C9h.
std::vector<DacWrite> DacWrites()
{
    std::vector<DacWrite> writes;
    std::vector<TraceEvent> outs = EventsOf(TraceKind::Out);
    // The bound i + 3 < size keeps the three level reads in range: an index write to 3C8h with
    // fewer than three outs after it is dropped. The ports of the three following outs are not
    // checked.
    for (size_t i = 0; i + 3 < outs.size(); i++) {
        if (outs[i].a != 0x3C8)
            continue;
        writes.push_back({outs[i].time, static_cast<uint8_t>(outs[i].b), static_cast<uint8_t>(outs[i + 1].b),
                          static_cast<uint8_t>(outs[i + 2].b), static_cast<uint8_t>(outs[i + 3].b)});
    }
    return writes;
}

class FadeTest : public MachineTest {
protected:
    // The palette is zeroed, with three bytes per entry: red, green, blue.
    Palette palette{};
    void SetEntry(int index, uint8_t red, uint8_t green, uint8_t blue)
    {
        palette[3 * index] = red;
        palette[3 * index + 1] = green;
        palette[3 * index + 2] = blue;
    }
};

} // namespace

TEST_F(FadeTest, EachComponentFallsByOneAStepAndTheLastStepStillWrites)
{
    SetEntry(5, 63, 32, 1);
    // Entry 5 starts at (63, 32, 1), and each component drops by one a step and stops at zero.
    // Step 1 gives 62, 31, 0; step 32 gives 31, 0, 0; step 63 gives all zeros; step 64 writes
    // zeros again, making 64 writes.
    FadePaletteOut(palette, 5, 5, 20);
    std::vector<DacWrite> writes = DacWrites();
    ASSERT_EQ(writes.size(), 64u);
    const struct {
        int step;
        uint8_t red, green, blue;
    } expected[] = {{1, 62, 31, 0}, {32, 31, 0, 0}, {63, 0, 0, 0}, {64, 0, 0, 0}};
    for (const auto& e : expected) {
        const DacWrite& write = writes[e.step - 1];
        EXPECT_EQ(write.index, 5);
        EXPECT_EQ(write.red, e.red) << "step " << e.step;
        EXPECT_EQ(write.green, e.green) << "step " << e.step;
        EXPECT_EQ(write.blue, e.blue) << "step " << e.step;
    }
    // Bytes 15 to 17 are entry 5, so the fade leaves the caller's palette black as well as the
    // DAC.
    EXPECT_EQ(palette[15] + palette[16] + palette[17], 0);
}

TEST_F(FadeTest, WaitsAfterEveryOneOfItsSixtyFourSteps)
{
    FadePaletteOut(palette, 0, 255, 50);
    std::vector<TraceEvent> waits = EventsOf(TraceKind::Wait);
    ASSERT_EQ(waits.size(), 64u);
    for (size_t i = 0; i < waits.size(); i++) {
        // The wait is passed in microseconds (50 ms gives 50000). Wait i starts at i times 50 ms,
        // so the waits run one after another, and the clock ends at 64 x 50 = 3200 ms.
        EXPECT_EQ(waits[i].a, 50000u);
        EXPECT_EQ(waits[i].time, static_cast<Nanoseconds>(i) * 50 * NsPerMs);
    }
    EXPECT_EQ(VpcNow(), 64 * 50 * NsPerMs);
    // Black entries are written too, in every step.
    EXPECT_EQ(DacWrites().size(), 64u * 256u);
}

TEST_F(FadeTest, RangesTouchOnlyTheirEntries)
{
    const struct {
        uint8_t first, last;
        int writesPerStep;
    } cases[] = {{10, 9, 0}, {10, 10, 1}, {100, 110, 11}, {0, 255, 256}};
    for (const auto& c : cases) {
        StartMachine(VpcConfig{});
        for (int i = 0; i < 256; i++)
            SetEntry(i, 40, 30, 20);
        // DAC entries 9 and 111 lie just outside the 10..110 range. Where a case leaves them out,
        // their blue levels 3 and 6 must survive the fade.
        SetDacColor(9, 1, 2, 3);
        SetDacColor(111, 4, 5, 6);
        // The trace is cleared so that the two SetDacColor calls are not counted as fade writes.
        VpcClearTrace();
        FadePaletteOut(palette, c.first, c.last, 7);
        EXPECT_EQ(DacWrites().size(), 64u * c.writesPerStep) << int(c.first) << ".." << int(c.last);
        EXPECT_EQ(EventsOf(TraceKind::Wait).size(), 64u);
        EXPECT_EQ(VpcNow(), 64 * 7 * NsPerMs);
        for (int i = 0; i < 256; i++) {
            bool inRange = c.first <= i && i <= c.last;
            EXPECT_EQ(palette[3 * i], inRange ? 0 : 40) << i;
        }
        if (c.first > 9 || c.last < 9) {
            EXPECT_EQ(VpcDac(9).blue, 3);
        }
        if (c.first > 111 || c.last < 111) {
            EXPECT_EQ(VpcDac(111).blue, 6);
        }
    }
}

TEST_F(FadeTest, ZeroDelayStillAsksTheBiosSixtyFourTimes)
{
    // A zero delay still makes all 64 waits, each asking for 0, and the clock never moves.
    FadePaletteOut(palette, 0, 0, 0);
    std::vector<TraceEvent> waits = EventsOf(TraceKind::Wait);
    ASSERT_EQ(waits.size(), 64u);
    EXPECT_EQ(waits[0].a, 0u);
    EXPECT_EQ(VpcNow(), 0);
}

TEST_F(FadeTest, AComponentAbove63EndsAtItsValueLess64)
{
    // The fade runs exactly 64 steps, so 100 ends at 100 - 64 = 36. A component of 64 reaches zero
    // on the last step, and 63 reaches it one step earlier.
    SetEntry(3, 100, 64, 63);
    FadePaletteOut(palette, 3, 3, 1);
    EXPECT_EQ(palette[9], 36);
    EXPECT_EQ(palette[10], 0);
    EXPECT_EQ(palette[11], 0);
}
