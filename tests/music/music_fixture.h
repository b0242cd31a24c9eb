// Shared set-up for the music tests: a fresh virtual PC playing a small module built
// in the test, and the OPL2 register writes the player made, tick by tick.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <vector>
#include "machine/vpc/trace.h"
#include "machine/vpc/vpc.h"
#include "music/music.h"
#include "tests/support/test_machine.h"
#include "tests/support/test_module.h"

// One register write that reached port 389h, with the timer tick it happened at
// (0: before the first tick, inside MusicStart).
struct ChipWrite {
    int64_t tick;
    uint8_t reg;
    uint8_t value;
    bool operator==(const ChipWrite& other) const
    {
        return tick == other.tick && reg == other.reg && value == other.value;
    }
};

// The tick whose time is the last at or before `time`.
inline int64_t TickAt(Nanoseconds time)
{
    int64_t tick = time * 1193182 / (65536 * NsPerSecond);
    while (TimerTickTime(tick + 1) <= time)
        tick++;
    while (tick > 0 && TimerTickTime(tick) > time)
        tick--;
    return tick;
}

// Pairs each 388h index with the 389h data that follows it in the trace.
inline std::vector<ChipWrite> ChipWrites()
{
    std::vector<ChipWrite> writes;
    int index = -1;
    for (const TraceEvent& event : VpcTraceEvents()) {
        if (event.kind != TraceKind::Out)
            continue;
        if (event.a == 0x388)
            index = static_cast<int>(event.b);
        else if (event.a == 0x389 && index >= 0)
            writes.push_back({TickAt(event.time), static_cast<uint8_t>(index), static_cast<uint8_t>(event.b)});
    }
    return writes;
}

inline std::vector<ChipWrite> WritesAt(const std::vector<ChipWrite>& writes, int64_t tick)
{
    std::vector<ChipWrite> at;
    for (const ChipWrite& write : writes)
        if (write.tick == tick)
            at.push_back(write);
    return at;
}

// The value of `reg` after every write up to and including tick `tick`; -1 if none.
inline int RegisterAfter(const std::vector<ChipWrite>& writes, uint8_t reg, int64_t tick)
{
    int value = -1;
    for (const ChipWrite& write : writes)
        if (write.reg == reg && write.tick <= tick)
            value = write.value;
    return value;
}

// The ticks at which a channel's note was struck: a key-on write after the
// channel was keyed off (a cut and a strike in one tick count as one strike).
inline std::vector<int64_t> StrikeTicks(const std::vector<ChipWrite>& writes, int channel)
{
    std::vector<int64_t> ticks;
    bool keyed = false;
    for (const ChipWrite& write : writes) {
        if (write.reg != 0xB0 + channel)
            continue;
        bool on = write.value & 0x20;
        if (on && !keyed)
            ticks.push_back(write.tick);
        keyed = on;
    }
    return ticks;
}

// The F-number table of the format, entry k mod 12 of note k = n - 2.
const uint16_t FormatFNumber[12] = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

// Plays test modules on a fresh virtual PC with the trace captured.
class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VpcPowerOn(TestMachine(), VpcConfig{});
        VpcCaptureTrace(true);
    }
    void TearDown() override
    {
        MusicStop();
    }
    // Starts `module` and runs the clock to just after timer tick `ticks`.
    void Play(const TestModule& module, int64_t ticks)
    {
        MusicStart(module.data());
        RunTo(ticks);
    }
    void RunTo(int64_t tick) { VpcAdvanceTo(TimerTickTime(tick)); }
};
