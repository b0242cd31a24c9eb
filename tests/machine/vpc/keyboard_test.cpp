// The virtual PC's keyboard and interrupts: the BIOS buffer's ring of 16 words, one
// always free, as it fills, overflows and wraps; and an interrupt raised while a
// handler runs, which is dropped.
#include <gtest/gtest.h>
#include <vector>
#include "machine/machine.h"
#include "machine/vpc/vpc.h"
#include "tests/support/test_machine.h"

namespace {

struct BufferCase {
    const char* name;
    int takenFirst;  // keys pressed and read before, to move the ring's head on
    int pressed;     // letters 'a', 'b', ... pressed then
    int buffered;    // keystrokes the BIOS holds after them
};

const BufferCase BufferCases[] = {
    {"Empty", 0, 0, 0},
    {"FifteenFit", 0, 15, 15},
    {"TheSixteenthIsDropped", 0, 16, 15},
    {"ManyMoreAreDropped", 0, 40, 15},
    {"WrapsPastTheRingsEnd", 10, 15, 15},
    {"WrapsAndOverflows", 13, 20, 15},
};

class KeyBuffer : public ::testing::TestWithParam<BufferCase> {};

// Keys of the numeric pad, none a modifier.
uint8_t ScanOf(int i) { return static_cast<uint8_t>(0x47 + i % 12); }

TEST_P(KeyBuffer, HoldsAtMostFifteenInOrderAndDropsTheRest)
{
    const BufferCase& c = GetParam();
    VpcPowerOn(TestMachine(), VpcConfig{});
    for (int i = 0; i < c.takenFirst; i++) {
        VpcKeyDown(0x39, ' ');
        ASSERT_EQ(BiosReadKey(), 0x3920);
    }
    for (int i = 0; i < c.pressed; i++)
        VpcKeyDown(ScanOf(i), static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(VpcBufferedKeys(), c.buffered);
    if (c.pressed > 0)
        EXPECT_EQ(VpcPort60(), ScanOf(c.pressed - 1)) << "port 60h shows the last key, kept or not";
    for (int i = 0; i < c.buffered; i++) {
        ASSERT_TRUE(BiosKeyAvailable());
        EXPECT_EQ(BiosReadKey(), ScanOf(i) << 8 | ('a' + i % 26)) << "keystroke " << i;
    }
    EXPECT_FALSE(BiosKeyAvailable());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyBuffer, ::testing::ValuesIn(BufferCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyBuffer, ModifiersStoreNoKeystrokeButShowOnPort60)
{
    VpcPowerOn(TestMachine(), VpcConfig{});
    for (uint8_t scan : {ScanCtrl, ScanLeftShift, ScanRightShift, ScanAlt}) {
        VpcKeyDown(scan, 0);
        EXPECT_EQ(VpcPort60(), scan);
        VpcKeyUp(scan);
        EXPECT_EQ(VpcPort60(), scan | ScanBreak);
    }
    EXPECT_EQ(VpcBufferedKeys(), 0);
}

// --- Interrupts ---------------------------------------------------------------------------
int BreakHandlerRuns, TickHandlerRuns;
void (*DuringTick)();

void OnBreak() { BreakHandlerRuns++; }
void OnTick()
{
    TickHandlerRuns++;
    if (DuringTick)
        DuringTick();
}

struct NestingCase {
    const char* name;
    void (*duringTick)();  // what the tick's handler does
    bool breakOutside;     // Ctrl+Break pressed outside any handler, after the tick
    int breakRuns;
    int tickRuns;
    bool broke;            // Ctrl+Break was pressed at all
};

const NestingCase NestingCases[] = {
    {"BreakOutsideAHandlerRunsIt", nullptr, true, 1, 1, true},
    {"BreakInsideTheTickIsDroppedNotHeld", [] { VpcCtrlBreak(); }, false, 0, 1, true},
    {"TheTickRaisedFromItsOwnHandlerRunsOnce", [] { VpcRaiseInterrupt(0x1C); }, false, 0, 1, false},
    {"ABreakAfterADroppedOneRuns", [] { VpcCtrlBreak(); }, true, 1, 1, true},
};

class NestedInterrupt : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestedInterrupt, IsDroppedWhileAHandlerRuns)
{
    const NestingCase& c = GetParam();
    VpcPowerOn(TestMachine(), VpcConfig{});
    BreakHandlerRuns = TickHandlerRuns = 0;
    DuringTick = c.duringTick;
    DosSetVector(0x1B, InterruptEntry(0x1B, OnBreak));
    DosSetVector(0x1C, InterruptEntry(0x1C, OnTick));
    VpcAdvanceTo(TimerTickTime(1));
    DuringTick = nullptr;
    DosSetVector(0x1C, DosGetVector(0x08)); // the BIOS's IRET: no more ticks handled
    VpcAdvanceTo(TimerTickTime(3));
    if (c.breakOutside)
        VpcCtrlBreak();
    EXPECT_EQ(BreakHandlerRuns, c.breakRuns);
    EXPECT_EQ(TickHandlerRuns, c.tickRuns);
    EXPECT_EQ(VpcBufferedKeys(), c.broke ? 1 : 0);
    if (c.broke)
        EXPECT_EQ(BiosReadKey(), 0x0000) << "the BIOS stores Ctrl+Break's zero word, handled or not";
}

INSTANTIATE_TEST_SUITE_P(Cases, NestedInterrupt, ::testing::ValuesIn(NestingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
