// The virtual PC's OPL2: the status port and its timers as programs probe them,
// no chip at all, and audio rendered in step with virtual time.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "machine/machine.h"
#include "machine/vpc/opl2.h"
#include "machine/vpc/vpc.h"
#include "tests/support/test_machine.h"

namespace {

void WriteRegister(uint8_t reg, uint8_t value)
{
    PortOut(0x388, reg);
    PortOut(0x389, value);
}

void Wait(Nanoseconds time) { VpcAdvanceTo(VpcNow() + time); }

const Nanoseconds Microsecond = 1000;

struct TimerCase {
    const char* name;
    uint8_t presetRegister;
    uint8_t preset;
    uint8_t control;     // register 04h
    Nanoseconds wait;
    uint8_t status;      // after the wait, the bits 7-5
};

class OplTimer : public ::testing::TestWithParam<TimerCase> {};

// The usual detection: reset both timers and the IRQ, start a timer, wait, read.
TEST_P(OplTimer, StatusShowsOverflowsAfterTheirTime)
{
    const TimerCase& c = GetParam();
    VpcPowerOn(TestMachine(), VpcConfig{});
    WriteRegister(0x04, 0x60);
    WriteRegister(0x04, 0x80);
    EXPECT_EQ(PortIn(0x388), 0x06); // an OPL2: bits 1-2 set, no flags
    WriteRegister(c.presetRegister, c.preset);
    WriteRegister(0x04, c.control);
    Wait(c.wait);
    EXPECT_EQ(PortIn(0x388) & 0xE0, c.status);
    WriteRegister(0x04, 0x80);
    EXPECT_EQ(PortIn(0x388) & 0xE0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Timers, OplTimer,
    ::testing::Values(TimerCase{"Timer1After80us", 0x02, 0xFF, 0x21, 81 * Microsecond, 0xC0},
                      TimerCase{"Timer1NotYet", 0x02, 0xFF, 0x21, 79 * Microsecond, 0x00},
                      TimerCase{"Timer1Longest", 0x02, 0x00, 0x21, 20600 * Microsecond, 0xC0},
                      TimerCase{"Timer2After320us", 0x03, 0xFF, 0x42, 323 * Microsecond, 0xA0},
                      TimerCase{"Timer2NotYet", 0x03, 0xFE, 0x42, 600 * Microsecond, 0x00},
                      TimerCase{"MaskedTimerRaisesNothing", 0x02, 0xFF, 0x61, 1000 * Microsecond, 0x00},
                      TimerCase{"StoppedTimerRaisesNothing", 0x02, 0xFF, 0x20, 1000 * Microsecond, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OplTimer, RunningTimerFlagsAgainAfterAReset)
{
    VpcPowerOn(TestMachine(), VpcConfig{});
    WriteRegister(0x02, 0xF6); // 10 counts: 805 us
    WriteRegister(0x04, 0x01);
    Wait(900 * Microsecond);
    EXPECT_EQ(PortIn(0x388) & 0xE0, 0xC0);
    WriteRegister(0x04, 0x80);
    EXPECT_EQ(PortIn(0x388) & 0xE0, 0x00); // the next overflow is at 1,609 us
    Wait(800 * Microsecond);
    EXPECT_EQ(PortIn(0x388) & 0xE0, 0xC0);
}

std::vector<int16_t> Rendered;
void Collect(const int16_t* frames, int count) { Rendered.insert(Rendered.end(), frames, frames + 2 * count); }

struct PresenceCase {
    const char* name;
    bool present;
};

class OplPresence : public ::testing::TestWithParam<PresenceCase> {};

// A note keyed on for a second: the chip renders it at 49,716 frames a second of
// virtual time; without a chip the reads give FFh and the same frames are silent.
TEST_P(OplPresence, RendersInVirtualTime)
{
    VpcConfig config;
    config.oplPresent = GetParam().present;
    VpcPowerOn(TestMachine(), config);
    Rendered.clear();
    VpcSetAudioSink(Collect);
    WriteRegister(0x20, 0x01);
    WriteRegister(0x23, 0x01);
    WriteRegister(0x40, 0x3F);
    WriteRegister(0x43, 0x00);
    WriteRegister(0x60, 0xF0);
    WriteRegister(0x63, 0xF0);
    WriteRegister(0xA0, 0x41);
    WriteRegister(0xB0, 0x32);
    VpcAdvanceTo(NsPerSecond);
    EXPECT_EQ(Rendered.size(), 2u * OplSampleRate);
    int peak = 0;
    for (int16_t sample : Rendered)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    if (GetParam().present) {
        EXPECT_GT(peak, 2000);
        EXPECT_EQ(PortIn(0x388), 0x06);
    } else {
        EXPECT_EQ(peak, 0);
        EXPECT_EQ(PortIn(0x388), 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Chips, OplPresence,
                         ::testing::Values(PresenceCase{"Present", true}, PresenceCase{"Absent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
