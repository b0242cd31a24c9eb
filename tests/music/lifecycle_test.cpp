// Start, fade and stop: what each does to the chip and to the user timer tick,
// and how they combine.
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "machine/machine.h"
#include "machine/vpc/opl2.h"
#include "music_fixture.h"
#include "native/files/trace_file.h"
#include "tests/support/test_machine.h"

namespace {

// A module whose channel 0 (FM, carrier at full level) and channel 1 (additive)
// hold a note from row 0 on, with a second note at row 20.
void SetVoices(TestModule& module)
{
    module.SetInstrument(0, {0x21, 0x21, 0x12, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0, 0, 0});
    module.SetInstrument(1, {0x21, 0x21, 0x20, 0x45, 0xF0, 0xF0, 0x00, 0x00, 0x01, 0, 0, 0});
}

TestModule HeldNotes()
{
    TestModule module;
    SetVoices(module);
    module.SetCell(0, 0, 0, 0x30);
    module.SetCell(0, 0, 1, 0x34);
    module.SetCell(0, 20, 0, 0x32);
    return module;
}

// The level register's value written at each tick, -1 where none was written.
std::vector<int> LevelsByTick(const std::vector<ChipWrite>& writes, uint8_t reg, int64_t lastTick)
{
    std::vector<int> levels(lastTick + 1, -1);
    for (const ChipWrite& write : writes)
        if (write.reg == reg && write.tick <= lastTick)
            levels[write.tick] = write.value;
    return levels;
}

// The silence: every register from 20h to DFh written once; every operator turned
// down and given the fastest release before any channel is keyed off, so that no
// note flares up or hangs on; all else 0.
void ExpectSilence(const std::vector<ChipWrite>& writes)
{
    ASSERT_GE(writes.size(), 0xC0u);
    int written[256] = {};
    size_t lastMute = 0, firstKeyOff = writes.size();
    for (size_t i = 0; i < 0xC0; i++) {
        const ChipWrite& write = writes[i];
        written[write.reg]++;
        bool level = write.reg >= 0x40 && write.reg <= 0x55;
        bool release = write.reg >= 0x80 && write.reg <= 0x95;
        bool key = write.reg >= 0xB0 && write.reg <= 0xB8;
        EXPECT_EQ(write.value, level ? 0x3F : release ? 0x0F : 0) << "register " << std::hex << int(write.reg);
        if (level || release)
            lastMute = i;
        if (key && i < firstKeyOff)
            firstKeyOff = i;
    }
    for (int reg = 0x20; reg <= 0xDF; reg++)
        EXPECT_EQ(written[reg], 1) << "register " << std::hex << reg;
    EXPECT_LT(lastMute, firstKeyOff);
}

TEST_F(MusicTest, StartSilencesSetsUpAndHooksTheTickLast)
{
    TestModule module = HeldNotes();
    MusicStart(module.data());
    std::vector<ChipWrite> writes = ChipWrites();
    ExpectSilence(writes);
    ASSERT_GE(writes.size(), 0xC0u + 3);
    EXPECT_EQ(writes[0xC0], (ChipWrite{0, 0x01, 0x20}));
    EXPECT_EQ(writes[0xC1], (ChipWrite{0, 0x08, 0x40}));
    EXPECT_EQ(writes[0xC2], (ChipWrite{0, 0xBD, 0x00}));
    // The hook is the last thing MusicStart does.
    const std::vector<TraceEvent>& events = VpcTraceEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, TraceKind::Vector);
    EXPECT_EQ(events.back().a, 0x1Cu);
    EXPECT_EQ(events.back().b, 1u);
}

TEST_F(MusicTest, FadeStepsReachTheChipOneTickLateAndEndSilent)
{
    TestModule module = HeldNotes();
    Play(module, 4);
    MusicFade();
    RunTo(80);
    std::vector<ChipWrite> writes = ChipWrites();
    std::vector<int> carrier = LevelsByTick(writes, 0x43, 80);
    // Requested after tick 4: tick 5 takes the first step, tick 6 makes it heard.
    EXPECT_EQ(carrier[5], -1);
    EXPECT_EQ(carrier[6], 1);
    int last = 0;
    for (int tick = 6; tick <= 68; tick++) {
        ASSERT_NE(carrier[tick], -1) << "tick " << tick;
        EXPECT_GE(carrier[tick], last) << "tick " << tick;
        EXPECT_LE(carrier[tick] - last, 1) << "more than 0.75 dB in one step at tick " << tick;
        last = carrier[tick];
    }
    EXPECT_EQ(carrier[68], 63);
    for (int tick = 69; tick <= 80; tick++)
        EXPECT_EQ(carrier[tick], -1) << "tick " << tick;
    // The FM modulator keeps its level; both operators of the additive channel fade,
    // keeping their key-scale bits, and reach silence at the same step.
    for (const ChipWrite& write : writes) {
        if (write.reg == 0x40 && write.tick > 0) {
            EXPECT_EQ(write.value, 0x12);
        }
    }
    EXPECT_EQ(RegisterAfter(writes, 0x41, 68), 63);
    EXPECT_EQ(RegisterAfter(writes, 0x44, 68), 0x40 | 63);
    EXPECT_GT(RegisterAfter(writes, 0x44, 36), 0x45);
    // Rows go on during the fade.
    EXPECT_EQ(StrikeTicks(writes, 0), (std::vector<int64_t>{1, 41}));
}

TEST_F(MusicTest, StopAfterTwentyMillisecondsLetsNoFadeStepBeHeard)
{
    TestModule module = HeldNotes();
    Play(module, 10);
    VpcAdvanceTo(TimerTickTime(11) - 10 * NsPerMs);
    MusicFade();
    VpcAdvanceTo(VpcNow() + 20 * NsPerMs);
    std::vector<ChipWrite> beforeStop = ChipWrites();
    MusicStop();
    EXPECT_EQ(RegisterAfter(beforeStop, 0x43, 11), 0x00);
}

// Runs the held notes to tick 120 with the given calls made after given ticks.
std::vector<ChipWrite> RunWithCalls(const std::vector<std::pair<int64_t, void (*)()>>& calls)
{
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);
    TestModule module = HeldNotes();
    MusicStart(module.data());
    for (auto [tick, call] : calls) {
        VpcAdvanceTo(TimerTickTime(tick));
        call();
    }
    VpcAdvanceTo(TimerTickTime(120));
    std::vector<ChipWrite> writes = ChipWrites();
    MusicStop();
    return writes;
}

TEST_F(MusicTest, FadeTwiceActsAsOnce)
{
    std::vector<ChipWrite> once = RunWithCalls({{4, MusicFade}});
    EXPECT_EQ(RunWithCalls({{4, MusicFade}, {4, MusicFade}}), once);
    EXPECT_EQ(RunWithCalls({{4, MusicFade}, {30, MusicFade}}), once);
}

TEST_F(MusicTest, StopTwiceStopsOnce)
{
    TestModule module = HeldNotes();
    Play(module, 4);
    MusicStop();
    size_t events = VpcTraceEvents().size();
    MusicStop();
    RunTo(10);
    for (size_t i = events; i < VpcTraceEvents().size(); i++)
        EXPECT_EQ(VpcTraceEvents()[i].kind, TraceKind::Tick) << FormatTraceEvent(VpcTraceEvents()[i]);
}

TEST_F(MusicTest, StopGivesTheTickBackFirstThenSilences)
{
    TestModule module = HeldNotes();
    Play(module, 4);
    size_t before = VpcTraceEvents().size();
    size_t writesBefore = ChipWrites().size();
    MusicStop();
    const std::vector<TraceEvent>& events = VpcTraceEvents();
    ASSERT_GT(events.size(), before);
    EXPECT_EQ(events[before].kind, TraceKind::Vector);
    EXPECT_EQ(events[before].b, 0u); // restore
    std::vector<ChipWrite> writes = ChipWrites();
    ExpectSilence(std::vector<ChipWrite>(writes.begin() + writesBefore, writes.end()));
    RunTo(20);
    EXPECT_EQ(ChipWrites().size(), writes.size());
}

std::vector<int16_t> Heard;
void Hear(const int16_t* frames, int count) { Heard.insert(Heard.end(), frames, frames + 2 * count); }

int PeakOf(size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < Heard.size(); i++)
        peak = std::max(peak, std::abs(static_cast<int>(Heard[i])));
    return peak;
}

// Heard through the emulator: a stop in the middle of the song falls silent
// within a few milliseconds and flares up on the way no louder than the music.
TEST_F(MusicTest, StopFallsSilentAtOnce)
{
    TestModule module;
    module.SetInstrument(0, {0x21, 0x21, 0x00, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x0E, 0, 0, 0});
    module.SetInstrument(1, {0x21, 0x21, 0x10, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0x01, 0, 0, 0});
    module.SetCell(0, 0, 0, 0x20);
    module.SetCell(0, 0, 1, 0x40);
    Heard.clear();
    VpcSetAudioSink(Hear);
    Play(module, 20);
    size_t stop = Heard.size();
    MusicStop();
    VpcAdvanceTo(VpcNow() + NsPerSecond);
    const size_t millisecond = 2 * OplSampleRate / 1000;
    int music = PeakOf(stop - 100 * millisecond, stop);
    EXPECT_GT(music, 1000);
    EXPECT_LE(PeakOf(stop, stop + 5 * millisecond), music);
    EXPECT_LE(PeakOf(stop + 5 * millisecond, Heard.size()), 8); // below -72 dB
}

struct RestartCase {
    const char* name;
    bool fading;
};

class Restart : public MusicTest, public ::testing::WithParamInterface<RestartCase> {};

// The writes up to tick `last`, with ticks counted from `first`.
std::vector<ChipWrite> WritesFrom(std::vector<ChipWrite> writes, int64_t first, int64_t last)
{
    std::vector<ChipWrite> kept;
    for (ChipWrite write : writes)
        if (write.tick <= last) {
            write.tick -= first;
            kept.push_back(write);
        }
    return kept;
}

// A start while the song plays or fades sounds exactly as a start on a silent
// machine. Two one-row patterns take turns, and the restart falls in the middle
// of a row, so a position, row or tick count kept from before would show.
TEST_P(Restart, StartsAgainFromPositionZeroWithoutTheFade)
{
    TestModule module(2, {0, 1, 0xFF});
    SetVoices(module);
    module.SetCell(0, 0, 0, 0x30);
    module.SetCell(0, 0, 1, 0x34, 0x01);
    module.SetCell(1, 0, 0, 0x40);
    module.SetCell(1, 0, 1, 0x44, 0x01);
    Play(module, 40);
    std::vector<ChipWrite> fresh = WritesFrom(ChipWrites(), 0, 40);
    MusicStop();
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);

    Play(module, 13);
    if (GetParam().fading)
        MusicFade();
    RunTo(17);
    size_t before = ChipWrites().size();
    MusicStart(module.data());
    RunTo(57);
    std::vector<ChipWrite> restarted = ChipWrites();
    // From the start's own silence on; the stop's silence comes before it.
    restarted.erase(restarted.begin(), restarted.begin() + before + 0xC0);
    EXPECT_EQ(WritesFrom(restarted, 17, 57), fresh);
}

INSTANTIATE_TEST_SUITE_P(States, Restart,
                         ::testing::Values(RestartCase{"WhilePlaying", false}, RestartCase{"WhileFading", true}),
                         [](const auto& info) { return std::string(info.param.name); });

int ResidentCalls;
void CountResidentTick() { ResidentCalls++; }

TEST_F(MusicTest, ResidentHandlerIsPutBackAndSkippedMeanwhileWhileTheClockRunsOn)
{
    ResidentCalls = 0;
    FarPtr resident = InterruptEntry(0x1C, CountResidentTick);
    DosSetVector(0x1C, resident);
    RunTo(3);
    EXPECT_EQ(ResidentCalls, 3);
    TestModule module = HeldNotes();
    MusicStart(module.data());
    RunTo(20);
    EXPECT_EQ(ResidentCalls, 3);
    MusicStop();
    FarPtr back = DosGetVector(0x1C);
    EXPECT_EQ(back.segment, resident.segment);
    EXPECT_EQ(back.offset, resident.offset);
    RunTo(25);
    EXPECT_EQ(ResidentCalls, 8);
    EXPECT_EQ(BiosTickCount(), 25u);
}

TEST_F(MusicTest, FadeWhileStoppedIsClearedByTheNextStart)
{
    TestModule module = HeldNotes();
    MusicFade();
    Play(module, 40);
    EXPECT_EQ(RegisterAfter(ChipWrites(), 0x43, 40), 0x00);
}

} // namespace
