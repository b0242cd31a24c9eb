// A power-on is a fresh machine, whatever the one before it did: every device, sink,
// setting and scheduled event goes back by construction, not by a list of resets.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "machine/machine.h"
#include "machine/vpc/vpc.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<int16_t> Heard;
void Hear(const int16_t* frames, int count) { Heard.insert(Heard.end(), frames, frames + 2 * count); }
void Ignore(const TraceEvent&) {}
void NeverWait() {}
void Nothing(int64_t) {}
void OnTick() {}

// Everything a run may leave behind: sinks, capture, a key wait, a hooked vector,
// keys in the buffer, a mode, DAC colours, chip registers, events still to come.
void Dirty()
{
    VpcSetAudioSink(Hear);
    VpcSetTraceSink(Ignore);
    VpcCaptureTrace(true);
    VpcSetKeyWait(NeverWait);
    DosSetVector(0x1C, InterruptEntry(0x1C, OnTick));
    VpcKeyDown(0x1E, 'a');
    BiosSetVideoMode(0x13);
    PortOut(0x3C8, 5);
    for (uint8_t level : {63, 0, 63})
        PortOut(0x3C9, level);
    for (uint8_t reg : {0x20, 0x40, 0x60, 0x80, 0xA0, 0xB0}) {
        PortOut(0x388, reg);
        PortOut(0x389, 0x31);
    }
    VpcAt(5 * NsPerSecond, Nothing);
    VpcAdvanceTo(2 * NsPerSecond);
}

struct PowerOnCase {
    const char* name;
    VpcConfig config;
};

VpcConfig Config(const char* core, bool opl, uint32_t ticks)
{
    VpcConfig config;
    config.fmCore = FmCoreNamed(core);
    config.oplPresent = opl;
    config.startTickCount = ticks;
    return config;
}

class PowerOn : public ::testing::TestWithParam<PowerOnCase> {};

TEST_P(PowerOn, AfterAnyRunIsTheSameAsTheFirst)
{
    const VpcConfig& config = GetParam().config;
    VpcPowerOn(TestMachine(), Config("dbopl", !config.oplPresent, 99));
    Dirty();
    VpcPowerOn(TestMachine(), config);
    std::unique_ptr<Vpc> first(new Vpc());
    VpcPowerOn(*first, config);
    EXPECT_TRUE(VpcSame(TestMachine(), *first));

    // The chips sound the same from their power-on: the one used before kept nothing.
    std::vector<std::vector<int16_t>> sounds;
    for (Vpc* machine : {&TestMachine(), first.get()}) {
        VpcUse(*machine);
        Heard.clear();
        VpcSetAudioSink(Hear);
        for (uint8_t reg : {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0xA0, 0xB0}) {
            PortOut(0x388, reg);
            PortOut(0x389, reg == 0xB0 ? 0x32 : 0x21);
        }
        VpcAdvanceTo(NsPerSecond / 10);
        sounds.push_back(Heard);
    }
    VpcUse(TestMachine()); // not the one about to go
    EXPECT_EQ(sounds[0], sounds[1]);
}

INSTANTIATE_TEST_SUITE_P(Configs, PowerOn,
                         ::testing::Values(PowerOnCase{"Nuked", Config("nuked", true, 0)},
                                           PowerOnCase{"Dbopl", Config("dbopl", true, 1234)},
                                           PowerOnCase{"NoChip", Config("nuked", false, 7)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
