// The VGA and BIOS primitives on the virtual PC, seen through the trace and the devices.
#include "tests/support/machine_fixture.h"
#include "video/vga.h"

using PrimitivesTest = MachineTest;

TEST_F(PrimitivesTest, SetDacColorSendsItsIndexThenRedGreenBlue)
{
    // SetDacColor writes the index to port 3C8h and then three components to 3C9h, so two calls
    // give eight Out events in that order.
    SetDacColor(201, 49, 0, 63);
    SetDacColor(7, 1, 2, 3);
    std::vector<TraceEvent> outs = EventsOf(TraceKind::Out);
    // Each pair is a port and the value written to it.
    const uint32_t expected[][2] = {{0x3C8, 201}, {0x3C9, 49}, {0x3C9, 0}, {0x3C9, 63},
                                    {0x3C8, 7},   {0x3C9, 1},  {0x3C9, 2}, {0x3C9, 3}};
    ASSERT_EQ(outs.size(), 8u);
    for (size_t i = 0; i < outs.size(); i++) {
        EXPECT_EQ(outs[i].a, expected[i][0]) << i;
        EXPECT_EQ(outs[i].b, expected[i][1]) << i;
    }
    // VpcDac reads the emulated DAC itself, so this also checks that the writes reached the device
    // and not only the trace.
    EXPECT_EQ(VpcDac(201).red, 49);
    EXPECT_EQ(VpcDac(201).blue, 63);
}

TEST_F(PrimitivesTest, GetDacColorReadsBackWhatWasWrittenAsSixBitLevels)
{
    SetDacColor(90, 63, 32, 1);
    SetDacColor(91, 0x7F, 0x40, 0xFF); // the DAC keeps 6 bits
    uint8_t red, green, blue;
    GetDacColor(90, red, green, blue);
    EXPECT_EQ(red, 63);
    EXPECT_EQ(green, 32);
    EXPECT_EQ(blue, 1);
    GetDacColor(91, red, green, blue);
    // The DAC keeps only the low six bits: 0x7F gives 0x3F, 0x40 gives 0 and 0xFF gives 0x3F.
    EXPECT_EQ(red, 0x3F);
    EXPECT_EQ(green, 0x00);
    EXPECT_EQ(blue, 0x3F);
}

TEST_F(PrimitivesTest, WaitVerticalRetraceReturnsAtTheStartOfTheNextRetrace)
{
    // The clock starts 10 ms into frame 3, so the next retrace is expected at frame 4's start.
    VpcAdvanceTo(VgaFrameStart(3) + 10 * NsPerMs); // mid-frame
    WaitVerticalRetrace();
    EXPECT_EQ(VpcNow(), VgaFrameStart(4));
    // Called again inside that retrace: it waits for the next one, a frame later.
    WaitVerticalRetrace();
    EXPECT_EQ(VpcNow(), VgaFrameStart(5));
    // Frames are 1e9 / 70.086 ns apart, about 14.27 ms, to within one microsecond.
    EXPECT_NEAR(static_cast<double>(VgaFrameStart(5) - VgaFrameStart(4)), 1e9 / 70.086, 1000.0);
}

TEST_F(PrimitivesTest, DelayMsPassesTheWholeMicrosecondCount)
{
    const struct {
        uint16_t ms;
        uint32_t microseconds;
    } cases[] = {{0, 0}, {20, 20000}, {50, 50000}, {66, 66000}, {65535, 65535000}};
    for (const auto& c : cases) {
        // The trace is cleared for each case, so each case sees exactly one Wait event.
        VpcClearTrace();
        Nanoseconds before = VpcNow();
        DelayMs(c.ms);
        std::vector<TraceEvent> waits = EventsOf(TraceKind::Wait);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0].a, c.microseconds) << c.ms;
        // VpcNow counts nanoseconds, so the clock must move by microseconds × 1000.
        EXPECT_EQ(VpcNow() - before, static_cast<Nanoseconds>(c.microseconds) * 1000) << c.ms;
    }
}

TEST_F(PrimitivesTest, DelayMsReturnsAtOnceWhenTheBiosRefusesTheWait)
{
    VpcConfig config;
    config.biosWaitRefused = true;
    // The machine is restarted with the refusing BIOS, so its clock begins at 0.
    StartMachine(config);
    DelayMs(500);
    EXPECT_EQ(VpcNow(), 0);
}

TEST_F(PrimitivesTest, Mode13hClearsTheFrameBufferWithBlackAtColorZero)
{
    SetVideoMode(0x13);
    PutPixel(319, 199, 5);
    SetVideoMode(0x13);
    const uint8_t* frame = VpcFrameBuffer();
    for (int i = 0; i < 320 * 200; i++)
        ASSERT_EQ(frame[i], 0) << i;
    EXPECT_EQ(VpcDac(0).red + VpcDac(0).green + VpcDac(0).blue, 0);
    EXPECT_EQ(VpcDac(15).red, 63); // the default palette's white
    EXPECT_EQ(VpcVideoMode(), 0x13);
}

TEST_F(PrimitivesTest, Mode03hLeavesABlankScreenTheCursorHomeAndTheTextColors)
{
    SetVideoMode(0x13);
    SetVideoMode(0x03);
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++)
            ASSERT_EQ(VpcTextCell(column, row), 0x0720);
    EXPECT_EQ(VpcCursorColumn(), 0);
    EXPECT_EQ(VpcCursorRow(), 0);
    // Light grey and dark grey through the attribute map, brown at DAC entry 20.
    EXPECT_EQ(VpcDac(7).red, 42);
    EXPECT_EQ(VpcDac(56).red, 21);
    EXPECT_EQ(VpcDac(20).green, 21);
    EXPECT_EQ(VpcDac(63).blue, 63);
}

TEST_F(PrimitivesTest, PutPixelStoresAtRowTimes320PlusColumn)
{
    SetVideoMode(0x13);
    PutPixel(10, 20, 99);
    // For (10, 20) this is offset 20 * 320 + 10 = 6410.
    EXPECT_EQ(VpcFrameBuffer()[20 * 320 + 10], 99);
}

TEST_F(PrimitivesTest, RomFontHoldsAll256GlyphsFromOneBase)
{
    FetchRomFont();
    // Code C4h, the horizontal line, lies in the upper half: a full row of set bits.
    bool hasFullRow = false;
    for (int row = 0; row < 8; row++)
        hasFullRow |= FarRead(RomFont.segment, static_cast<uint16_t>(RomFont.offset + 8 * 0xC4 + row)) == 0xFF;
    EXPECT_TRUE(hasFullRow);
    // 'A' has pixels, the blank has none.
    int setInA = 0, setInBlank = 0;
    for (int row = 0; row < 8; row++) {
        setInA += FarRead(RomFont.segment, static_cast<uint16_t>(RomFont.offset + 8 * 'A' + row)) != 0;
        setInBlank += FarRead(RomFont.segment, static_cast<uint16_t>(RomFont.offset + 8 * ' ' + row)) != 0;
    }
    // More than four of the eight rows of 'A' have at least one bit set.
    EXPECT_GT(setInA, 4);
    EXPECT_EQ(setInBlank, 0);
}
