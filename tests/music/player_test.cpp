// The module format as the player plays it: row timing, the order list, breaks,
// notes, slides, instruments and level effects, seen at the chip's registers.
#include <vector>
#include "music_fixture.h"
#include "tests/support/test_machine.h"

namespace {

// The note (k = n - 2) that channel `channel` sounds after tick `tick`, from its
// block and F-number; -1 when the F-number is not in the table.
int NoteAfter(const std::vector<ChipWrite>& writes, int channel, int64_t tick)
{
    // Bits 2 to 4 of B0h+channel hold the block, bits 0 and 1 the top two F-number bits, and
    // A0h+channel its low byte. The search maps them back: 577 in block 4 is entry 8, giving 4 ×
    // 12 + 8 = 56 for note 58. An F-number moved by a detune or slide matches no entry and gives
    // -1.
    int keyBlock = RegisterAfter(writes, 0xB0 + channel, tick);
    int low = RegisterAfter(writes, 0xA0 + channel, tick);
    int fNumber = (keyBlock & 3) << 8 | low;
    for (int entry = 0; entry < 12; entry++)
        if (FormatFNumber[entry] == fNumber)
            return ((keyBlock >> 2) & 7) * 12 + entry;
    return -1;
}

// One row-timing case: where a speed effect sits, and the ticks at which channel 0's first four
// notes are struck.
struct RowTimingCase {
    const char* name;
    int speedRow;       // row with the speed effect on channel 1, or -1
    // Effect byte in channel 1 of that row. The cases read as Fx making each row last x + 1 ticks
    // from the row that holds it, so F4h on row 1 gives strikes at 3, 8 and 13.
    uint8_t speedEffect;
    std::vector<int64_t> rowTicks; // ticks at which rows 0 to 3 are read
};

class RowTiming : public MusicTest, public ::testing::WithParamInterface<RowTimingCase> {};

TEST_P(RowTiming, RowsLastSpeedTicksFromTheFirstTick)
{
    const RowTimingCase& c = GetParam();
    TestModule module;
    for (int row = 0; row < 4; row++)
        module.SetCell(0, row, 0, static_cast<uint8_t>(0x30 + row));
    if (c.speedRow >= 0)
        module.SetCell(0, c.speedRow, 1, 0, c.speedEffect);
    // 20 ticks covers four rows even in the slowest case, whose fourth row starts at tick 13.
    Play(module, 20);
    std::vector<int64_t> strikes = StrikeTicks(ChipWrites(), 0);
    // Only the first four strikes are compared. If fewer came, the zeros that resize adds make the
    // comparison fail.
    strikes.resize(4);
    EXPECT_EQ(strikes, c.rowTicks);
}

INSTANTIATE_TEST_SUITE_P(Speeds, RowTiming,
                         ::testing::Values(RowTimingCase{"StartSpeedTwo", -1, 0, {1, 3, 5, 7}},
                                           RowTimingCase{"SpeedOneFromRowZero", 0, 0xF0, {1, 2, 3, 4}},
                                           RowTimingCase{"SpeedFiveFromItsOwnRow", 1, 0xF4, {1, 3, 8, 13}},
                                           RowTimingCase{"SpeedThreeOnRowTwo", 2, 0xF2, {1, 3, 5, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At the start speed of 2, rows 0 and 1 are read at ticks 1 and 3. Tick 2 falls inside row 0 and
// must bring no register write.
TEST_F(MusicTest, NothingReachesTheChipBetweenRows)
{
    TestModule module;
    module.SetCell(0, 0, 0, 0x30);
    module.SetCell(0, 1, 0, 0x31);
    Play(module, 4);
    std::vector<ChipWrite> writes = ChipWrites();
    EXPECT_FALSE(WritesAt(writes, 1).empty());
    EXPECT_TRUE(WritesAt(writes, 2).empty());
    EXPECT_FALSE(WritesAt(writes, 3).empty());
}

// One order-list case: the bytes written into the order list, and the pattern expected at each
// position played in turn.
struct OrderCase {
    const char* name;
    std::vector<uint8_t> order; // positions from 0; the rest stays 0
    std::vector<int> patterns;  // patterns played at the first positions
};

class OrderList : public MusicTest, public ::testing::WithParamInterface<OrderCase> {};

// Every pattern breaks on its row 0, so a position lasts one row (2 ticks); its
// note on channel 0 tells which pattern played.
TEST_P(OrderList, FollowsJumpsAndLoops)
{
    const OrderCase& c = GetParam();
    // Four patterns, with an order list written byte by byte below, so a case can place jump bytes
    // at any position.
    TestModule module(4, {});
    for (size_t position = 0; position < c.order.size(); position++)
        module.bytes[OrderListOffset + position] = c.order[position];
    for (int pattern = 0; pattern < 4; pattern++) {
        // Pattern p strikes note 20h + p, so the sounding note gives p back. Pattern 3 sounds k =
        // 21h, and 21h - 1Eh = 3.
        module.SetCell(pattern, 0, 0, static_cast<uint8_t>(0x20 + pattern));
        // Break effect 01h on channel 1 of row 0 ends each pattern after one row.
        module.SetCell(pattern, 0, 1, 0, 0x01);
    }
    Play(module, 2 * static_cast<int64_t>(c.patterns.size()));
    std::vector<ChipWrite> writes = ChipWrites();
    std::vector<int> played;
    for (size_t i = 0; i < c.patterns.size(); i++)
        played.push_back(NoteAfter(writes, 0, 1 + 2 * static_cast<int64_t>(i)) - (0x20 - 2));
    EXPECT_EQ(played, c.patterns);
}

// Position 1 jumps over the zero-filled middle to position 48, which plays pattern 2. Position 49
// then loops to 0, giving 0, 2, 0, 2, 0.
std::vector<uint8_t> OrderWithJumpTo48()
{
    std::vector<uint8_t> order(50, 0);
    order[1] = 0x80 + 48;
    order[48] = 2;
    order[49] = 0xFF;
    return order;
}

// Bytes 80h + n jump to position n and FFh loops to 0. The last two cases show that a jump to 49
// and the byte FEh both lead to position 0.
INSTANTIATE_TEST_SUITE_P(Jumps, OrderList,
                         ::testing::Values(OrderCase{"LoopFF", {0, 1, 2, 0xFF}, {0, 1, 2, 0, 1, 2, 0}},
                                           OrderCase{"JumpToPosition1", {0, 1, 2, 0x81}, {0, 1, 2, 1, 2, 1, 2}},
                                           OrderCase{"JumpToPosition0", {0, 3, 0x80}, {0, 3, 0, 3, 0}},
                                           OrderCase{"JumpTo48", OrderWithJumpTo48(), {0, 2, 0, 2, 0}},
                                           OrderCase{"Jump49GoesTo0", {3, 1, 0x80 + 49, 2}, {3, 1, 3, 1, 3}},
                                           OrderCase{"JumpFEGoesTo0", {2, 1, 0xFE}, {2, 1, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Patterns 0 and 1 each strike on rows 0 and 63. At two ticks a row, pattern 0's row 63 is at tick
// 127 and pattern 1 starts at 129. FFh then returns to pattern 0 at 257, with no tick lost at the
// loop.
TEST_F(MusicTest, LastRowLeadsStraightToTheLoopedStart)
{
    TestModule module(2, {0, 1, 0xFF});
    for (int pattern = 0; pattern < 2; pattern++) {
        module.SetCell(pattern, 0, 0, 0x30);
        module.SetCell(pattern, 63, 0, 0x40);
    }
    Play(module, 260);
    EXPECT_EQ(StrikeTicks(ChipWrites(), 0), (std::vector<int64_t>{1, 127, 129, 255, 257}));
}

TEST_F(MusicTest, BreakEndsThePatternAfterItsRowWithEveryChannelPlayed)
{
    TestModule module(2, {0, 1, 0xFF});
    module.SetCell(0, 5, 0, 0x30);
    // Break on channel 3 of row 5. Channel 8, later in the same row, still strikes at tick 11, row
    // 6 never plays, and pattern 1's row 0 follows at tick 13.
    module.SetCell(0, 5, 3, 0, 0x01);
    module.SetCell(0, 5, 8, 0x31);
    module.SetCell(0, 6, 0, 0x32); // never reached
    module.SetCell(1, 0, 4, 0x33);
    Play(module, 14);
    std::vector<ChipWrite> writes = ChipWrites();
    EXPECT_EQ(StrikeTicks(writes, 0), std::vector<int64_t>{11});
    EXPECT_EQ(StrikeTicks(writes, 8), std::vector<int64_t>{11});
    EXPECT_EQ(StrikeTicks(writes, 4), std::vector<int64_t>{13});
}

TEST_F(MusicTest, BreakOnRow63IsNoBreak)
{
    TestModule plain(2, {0, 1, 0xFF});
    for (int pattern = 0; pattern < 2; pattern++)
        for (int row = 60; row < 64; row++)
            plain.SetCell(pattern, row, pattern, static_cast<uint8_t>(0x20 + row));
    TestModule broken = plain;
    // Break on the last row. The writes must match the plain module's, since the pattern ends
    // there anyway.
    broken.SetCell(0, 63, 5, 0, 0x01);
    Play(plain, 300);
    std::vector<ChipWrite> expected = ChipWrites();
    // The music is stopped and the machine powered on again with tracing before the second run, so
    // both logs start from the same state.
    MusicStop();
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);
    Play(broken, 300);
    EXPECT_EQ(ChipWrites(), expected);
}

struct NoteCase {
    uint8_t note;
    int block;
    int fNumber;
};

class NotePitch : public MusicTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NotePitch, NoteByteGivesBlockAndFNumber)
{
    TestModule module;
    module.SetCell(0, 0, 0, GetParam().note);
    // One tick is enough, because the note's key-on, block and F-number are all written at tick 1.
    Play(module, 1);
    std::vector<ChipWrite> writes = ChipWrites();
    int keyBlock = RegisterAfter(writes, 0xB0, 1);
    // Bit 20h of B0h is the key-on bit; the block sits in bits 2 to 4.
    EXPECT_EQ(keyBlock & 0x20, 0x20);
    EXPECT_EQ((keyBlock >> 2) & 7, GetParam().block);
    EXPECT_EQ((keyBlock & 3) << 8 | RegisterAfter(writes, 0xA0, 1), GetParam().fNumber);
}

// Notes 02h to 0Dh are block 0. 0Eh starts block 1 with the same F-number 363 as 02h, and 61h is
// the last entry of block 7.
INSTANTIATE_TEST_SUITE_P(Table, NotePitch,
                         ::testing::Values(NoteCase{0x02, 0, 363}, NoteCase{0x0D, 0, 686}, NoteCase{0x0E, 1, 363},
                                           NoteCase{0x3A, 4, 577}, NoteCase{0x61, 7, 686}));

TEST_F(MusicTest, Note58SoundsAt437Hz)
{
    TestModule module;
    module.SetCell(0, 0, 0, 58);
    Play(module, 1);
    std::vector<ChipWrite> writes = ChipWrites();
    int keyBlock = RegisterAfter(writes, 0xB0, 1);
    int fNumber = (keyBlock & 3) << 8 | RegisterAfter(writes, 0xA0, 1);
    // The chip's pitch is F-number × 49716 / 2^(20 - block). For note 58 in block 4 that is 577 ×
    // 49716 / 65536 ≈ 437.7 Hz.
    double hertz = fNumber * 49716.0 / (1 << (20 - ((keyBlock >> 2) & 7)));
    EXPECT_NEAR(hertz, 437.7, 0.05);
}

TEST_F(MusicTest, DetuneAddsToTheWrittenLowByteOnly)
{
    TestModule module;
    // Byte 11's high nibble is the detune. Channel 1 carries instrument 1, so its low byte comes
    // out 3 above channel 0's.
    module.SetInstrument(1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x35}); // detune 3; low nibble unread
    module.SetCell(0, 0, 0, 0x3A);
    module.SetCell(0, 0, 1, 0x3A);
    module.SetCell(0, 1, 1, 0, 0x10); // a slide writes the frequency again, detuned
    Play(module, 3);
    std::vector<ChipWrite> writes = ChipWrites();
    // 577 is 241h, so channel 0 writes 41h and channel 1 writes 44h. After the slide up by one,
    // channel 1 writes 41h + 1 + 3 = 45h.
    EXPECT_EQ(RegisterAfter(writes, 0xA0, 1), 577 & 0xFF);
    EXPECT_EQ(RegisterAfter(writes, 0xA1, 1), (577 & 0xFF) + 3);
    EXPECT_EQ(RegisterAfter(writes, 0xA1, 3), (577 & 0xFF) + 1 + 3);
    // Detune never carries into B1h: the block and high F-number bits match channel 0's.
    EXPECT_EQ(RegisterAfter(writes, 0xB1, 3), RegisterAfter(writes, 0xB0, 3));
}

struct CutCase {
    const char* name;
    uint8_t first;
    uint8_t second;
};

class NoteCut : public MusicTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(NoteCut, NewNoteCutsTheSoundingOneAtTheSameTick)
{
    TestModule module;
    // Both notes go on channel 2, in rows 0 and 1, and are struck at ticks 1 and 3.
    module.SetCell(0, 0, 2, GetParam().first);
    module.SetCell(0, 1, 2, GetParam().second);
    Play(module, 3);
    std::vector<ChipWrite> writes = ChipWrites();
    int before = RegisterAfter(writes, 0xB2, 1);
    std::vector<uint8_t> keyBlocks;
    // At tick 3, B2h is written twice: first the old value with key-on cleared, then the new note
    // with it set.
    for (const ChipWrite& write : WritesAt(writes, 3))
        if (write.reg == 0xB2)
            keyBlocks.push_back(write.value);
    ASSERT_EQ(keyBlocks.size(), 2u);
    EXPECT_EQ(keyBlocks[0], before & ~0x20); // the old note keyed off
    EXPECT_TRUE(keyBlocks[1] & 0x20);        // the new one struck
    // NoteAfter returns n - 2, so this checks that the channel now sounds the second note.
    EXPECT_EQ(NoteAfter(writes, 2, 3), GetParam().second - 2);
}

// The cut must happen whether the second note repeats the first or changes pitch or block.
INSTANTIATE_TEST_SUITE_P(Pitches, NoteCut,
                         ::testing::Values(CutCase{"SamePitch", 0x30, 0x30}, CutCase{"OtherPitch", 0x30, 0x45},
                                           CutCase{"OtherBlock", 0x30, 0x10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicTest, KeyOffReleasesAndKeepsThePitch)
{
    TestModule module;
    module.SetCell(0, 0, 3, 0x3A);
    // KeyOffNote with effect B5h on row 1 of channel 3, read at tick 3.
    module.SetCell(0, 1, 3, KeyOffNote, 0xB5); // the effect still applies
    Play(module, 3);
    std::vector<ChipWrite> writes = ChipWrites();
    // Key-off writes B3h again with only bit 20h cleared, keeping the block and F-number.
    EXPECT_EQ(RegisterAfter(writes, 0xB3, 3), RegisterAfter(writes, 0xB3, 1) & ~0x20);
    // 4Bh is the level register of channel 3's second operator. B5h sets it to 5 × 4 = 20 in the
    // same row as the key-off.
    EXPECT_EQ(RegisterAfter(writes, 0x40 + 0x0B, 3), 4 * 5);
}

struct SlideCase {
    const char* name;
    uint8_t note;
    std::vector<uint8_t> effects; // one a row after the note's row
    int lowByte;                  // A0 after the last slide
};

class Slide : public MusicTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slide, MovesTheLowByteOnlyAndWrapsWithinIt)
{
    const SlideCase& c = GetParam();
    TestModule module;
    module.SetCell(0, 0, 0, c.note);
    int row = 1;
    // Each slide effect takes the next row after the note, so the nth slide runs at tick 2n + 1.
    for (uint8_t effect : c.effects)
        module.SetCell(0, row++, 0, 0, effect);
    // A key-off on the row after the last slide checks that it clears only bit 20h of the
    // unchanged B0h.
    module.SetCell(0, row, 0, KeyOffNote);
    Play(module, 2 * row + 1);
    std::vector<ChipWrite> writes = ChipWrites();
    // Rows are two ticks apart from tick 1, so the last slide row, row - 1, is read at 2(row - 1)
    // + 1.
    int lastSlideTick = 2 * (row - 1) + 1;
    EXPECT_EQ(RegisterAfter(writes, 0xA0, lastSlideTick), c.lowByte);
    // The block and the high F-number bits stay as the note set them.
    int struck = RegisterAfter(writes, 0xB0, 1);
    EXPECT_EQ(RegisterAfter(writes, 0xB0, lastSlideTick), struck);
    EXPECT_EQ(RegisterAfter(writes, 0xB0, 2 * row + 1), struck & ~0x20);
}

// Effect 1x raises the low byte by x + 1 and 2x lowers it by x + 1: 41h + 1 = 42h, 41h + 16 = 51h,
// and 41h - 1 - 2 = 3Eh.
INSTANTIATE_TEST_SUITE_P(
    Effects, Slide,
    ::testing::Values(SlideCase{"UpOnce", 0x3A, {0x10}, 0x42},
                      SlideCase{"UpByX1", 0x3A, {0x1F}, 0x51},
                      // 647 = 287h: seven rises of 16 reach F7h, then +9 wraps to 00h.
                      SlideCase{"UpWraps", 0x0C, {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x18}, 0x00},
                      // 514 = 202h: lowering by 16 wraps to F2h.
                      SlideCase{"DownWraps", 0x08, {0x2F}, 0xF2}, SlideCase{"DownTwice", 0x3A, {0x20, 0x21}, 0x3E}),
    [](const auto& info) { return std::string(info.param.name); });

// Operator registers of channel 4: operator 1 at 09h, operator 2 at 0Ch.
std::vector<std::pair<uint8_t, uint8_t>> Channel4Registers(const std::vector<uint8_t>& record)
{
    // Record bytes 0 to 7 alternate between the two operators at 20h, 40h, 60h and 80h. Byte 8
    // goes to C4h, and bytes 9 and 10 go to the waveform registers; byte 11 is not among them.
    return {{0x29, record[0]}, {0x2C, record[1]},  {0x49, record[2]}, {0x4C, record[3]},
            {0x69, record[4]}, {0x6C, record[5]},  {0x89, record[6]}, {0x8C, record[7]},
            {0xC4, record[8]}, {0xE9, record[9]}, {0xEC, record[10]}};
}

TEST_F(MusicTest, InstrumentRecordGoesToItsRegisters)
{
    std::vector<uint8_t> startRecord = {0x21, 0x42, 0x13, 0x24, 0xF5, 0xE6, 0x37, 0x48, 0x0D, 0x01, 0x02, 0};
    std::vector<uint8_t> changeRecord = {0x01, 0x02, 0x3F, 0x05, 0x76, 0x87, 0x98, 0xA9, 0x0A, 0x03, 0x02, 0};
    TestModule module;
    // Records 4 and 5 lie 4 and 5 record sizes from the module's start. Channel 4 starts on record
    // 4, which is checked at tick 0, before the first row.
    memcpy(&module.bytes[4 * InstrumentRecordSize], startRecord.data(), 12);
    memcpy(&module.bytes[5 * InstrumentRecordSize], changeRecord.data(), 12);
    // A change on row 1, at tick 3, loads record 5 into channel 4's registers.
    module.SetCell(0, 1, 4, InstrumentChange, 0x85); // low 7 bits: instrument 5
    Play(module, 3);
    std::vector<ChipWrite> writes = ChipWrites();
    for (auto [reg, value] : Channel4Registers(startRecord))
        EXPECT_EQ(RegisterAfter(writes, reg, 0), value) << "after the start, register " << std::hex << int(reg);
    for (auto [reg, value] : Channel4Registers(changeRecord))
        EXPECT_EQ(RegisterAfter(writes, reg, 3), value) << "after the change, register " << std::hex << int(reg);
}

struct LevelCase {
    const char* name;
    uint8_t connection;
    uint8_t effect;
    int level1; // operator 1's level byte after the effect
    int level2;
};

class LevelEffect : public MusicTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelEffect, SetsTheOperatorLevels)
{
    const LevelCase& c = GetParam();
    TestModule module;
    // Bytes 2 and 3 are the two level bytes and byte 8 sets the connection. Channel 0's operators
    // sit at 40h and 43h.
    module.SetInstrument(0, {0, 0, 0x8A, 0x4B, 0, 0, 0, 0, c.connection, 0, 0, 0});
    module.SetCell(0, 0, 0, 0, c.effect);
    Play(module, 1);
    std::vector<ChipWrite> writes = ChipWrites();
    EXPECT_EQ(RegisterAfter(writes, 0x40, 1), c.level1);
    EXPECT_EQ(RegisterAfter(writes, 0x43, 1), c.level2);
}

// Ax sets operator 1's level byte to 4x and Bx sets operator 2's, replacing the whole byte, so 4Bh
// becomes 28 for B7h. Cx sets operator 1 only when the connection is 0, and both when it is 1, as
// CFh gives 60 on each.
INSTANTIATE_TEST_SUITE_P(Effects, LevelEffect,
                         ::testing::Values(LevelCase{"AOnFm", 0, 0xA5, 20, 0x4B}, LevelCase{"BOnFm", 0, 0xB7, 0x8A, 28},
                                           LevelCase{"COnFm", 0, 0xC5, 20, 0x4B},
                                           LevelCase{"COnAdditive", 1, 0xC5, 20, 20},
                                           LevelCase{"CQuietestOnAdditive", 1, 0xCF, 60, 60},
                                           LevelCase{"AOnAdditive", 1, 0xA0, 0, 0x4B}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicTest, BytesWithNoMeaningAreIgnored)
{
    TestModule module;
    // Each channel's row-0 cell holds a byte pair the player must not act on, so tick 1 must bring
    // no write at all.
    const uint8_t cells[9][2] = {{0x01, 0x10}, {0x62, 0xC3}, {0x7E, 0x00}, {0x81, 0x05}, {0xFF, 0xFF},
                                 {0x00, 0x02}, {0x00, 0x35}, {0x00, 0x9F}, {0x00, 0xD4}};
    for (int channel = 0; channel < 9; channel++)
        module.SetCell(0, 0, channel, cells[channel][0], cells[channel][1]);
    module.SetCell(0, 1, 0, 0x30);
    Play(module, 3);
    std::vector<ChipWrite> writes = ChipWrites();
    EXPECT_TRUE(WritesAt(writes, 1).empty());
    // Channel 0's only strike is row 1's note at tick 3, so its row-0 pair struck nothing.
    EXPECT_EQ(StrikeTicks(writes, 0), std::vector<int64_t>{3});
}

} // namespace
