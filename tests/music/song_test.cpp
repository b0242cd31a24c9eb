// The intro's song as built, and the intro end to end with its sound: playing
// from the start to MusicStop, silent after it, and silent with the same timing
// on a PC without an OPL2.
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>
#include "machine/vpc/opl2.h"
#include "music/song.h"
#include "music_fixture.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tools/hsc_check.h"

namespace {

// A whole file as bytes.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::string content = ReadFile(path);
    return std::vector<uint8_t>(content.begin(), content.end());
}

const uint8_t* SongCell(int pattern, int row, int channel)
{
    return SongModule + PatternsOffset + pattern * PatternSize + row * RowSize + 2 * channel;
}

TEST(Song, BuiltFileIsTheEmbeddedModuleAndKeepsTheRules)
{
    std::vector<uint8_t> file = ReadBytes(std::string(BUILD_DIR) + "/song.hsc");
    ASSERT_EQ(file.size(), 15411u);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), SongModule));
    EXPECT_EQ(CheckModule(file), "");
}

TEST(Song, OrderListAndStartPattern)
{
    const uint8_t order[OrderListLength] = {0, 3, 4, 1, 2, 1, 2, 5, 6, 1, 7, 8, 9, 8, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(order, order + OrderListLength, SongModule + OrderListOffset));
    // Row 0 puts an instrument on every channel; row 1 breaks on channel 1.
    for (int channel = 0; channel < ChannelCount; channel++)
        EXPECT_EQ(SongCell(0, 0, channel)[0], InstrumentChange) << "channel " << channel;
    EXPECT_EQ(SongCell(0, 1, 1)[1], 0x01);
}

// Speed 2 throughout and no other break: one pass is 2 + 14 x 64 rows.
TEST(Song, PlayedRowsKeepSpeedTwoAndBreakOnlyAtTheStart)
{
    const int played[] = {3, 4, 1, 2, 5, 6, 7, 8, 9};
    for (int pattern : played)
        for (int row = 0; row < PatternRows; row++)
            for (int channel = 0; channel < ChannelCount; channel++) {
                const uint8_t* cell = SongCell(pattern, row, channel);
                if (cell[0] == InstrumentChange)
                    continue;
                EXPECT_NE(cell[1] >> 4, 0xF) << "pattern " << pattern << " row " << row;
                EXPECT_NE(cell[1], 0x01) << "pattern " << pattern << " row " << row;
            }
}

class SongPlayback : public MusicTest {};

TEST_F(SongPlayback, EveryChannelPlaysAndThePassRepeatsEvery1796Ticks)
{
    const int64_t pass = 1796;
    MusicStart(SongModule);
    RunTo(2 * pass + 4);
    std::vector<ChipWrite> writes = ChipWrites();
    for (int channel = 0; channel < ChannelCount; channel++) {
        std::vector<int64_t> first, second;
        for (int64_t tick : StrikeTicks(writes, channel)) {
            if (tick <= pass)
                first.push_back(tick + pass);
            else if (tick <= 2 * pass)
                second.push_back(tick);
        }
        EXPECT_GT(first.size(), 10u) << "channel " << channel;
        EXPECT_EQ(first, second) << "channel " << channel;
    }
}

// --- The intro end to end ----------------------------------------------------------

struct IntroRun {
    int exitCode = -1;
    std::vector<std::string> trace;
    std::vector<int16_t> samples; // left channel
};

// Runs the headless intro with fixed seed; `extra` adds options.
IntroRun RunIntro(const std::string& name, const std::string& extra)
{
    std::string base = ScratchDir("intro-sound-" + name) + "/run";
    std::string command = std::string(INTRO_BINARY) + " --headless --seed 7 --wav " + base + ".wav --trace " + base +
                          ".trace " + extra + " > /dev/null 2>&1";
    IntroRun run;
    run.exitCode = RunCommand(command);
    std::ifstream trace(base + ".trace");
    for (std::string line; std::getline(trace, line);)
        run.trace.push_back(line);
    std::vector<uint8_t> wav = ReadBytes(base + ".wav");
    for (size_t at = 44; at + 4 <= wav.size(); at += 4)
        run.samples.push_back(static_cast<int16_t>(wav[at] | wav[at + 1] << 8));
    return run;
}

// The virtual time in microseconds of the first trace line ending in `what`.
int64_t TimeOf(const IntroRun& run, const std::string& what)
{
    for (const std::string& line : run.trace)
        if (line.size() > what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0)
            return std::stoll(line);
    return -1;
}

size_t SampleAt(int64_t microseconds) { return static_cast<size_t>(microseconds * OplSampleRate / 1000000); }

int Peak(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); i++)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

TEST(IntroSound, PlaysFromTheStartUntilMusicStopThenIsSilent)
{
    IntroRun run = RunIntro("normal", "--key 6");
    ASSERT_EQ(run.exitCode, 0);
    int64_t start = TimeOf(run, "vector 1c set");
    int64_t stop = TimeOf(run, "vector 1c restore");
    ASSERT_GE(start, 0);
    ASSERT_GT(stop, start + 5000000);
    // Every half second from the first beat to the stop has music in it.
    for (int64_t at = start + 500000; at + 500000 <= stop; at += 500000)
        EXPECT_GT(Peak(run.samples, SampleAt(at), SampleAt(at + 500000)), 300) << "at " << at << " us";
    // The recording's tail: the chip's fastest release dies away within a few
    // milliseconds of the stop, and the rest is silence.
    ASSERT_GT(run.samples.size(), SampleAt(stop + 200000));
    EXPECT_LE(Peak(run.samples, SampleAt(stop + 20000), run.samples.size()), 8);
    // Nothing reaches the chip after the stop.
    bool stopped = false;
    for (const std::string& line : run.trace) {
        stopped = stopped || line.find("vector 1c restore") != std::string::npos;
        if (stopped && line.find(" out 38") != std::string::npos) {
            // the stop's own silence comes right after the restore; later writes would not
            EXPECT_EQ(std::stoll(line), stop) << line;
        }
    }
}

TEST(IntroSound, WithoutAnOpl2RunsSilentWithTheSameTiming)
{
    IntroRun with = RunIntro("with_opl", "--key 6");
    IntroRun without = RunIntro("without_opl", "--key 6 --no-opl");
    ASSERT_EQ(without.exitCode, 0);
    EXPECT_EQ(without.trace, with.trace);
    EXPECT_EQ(without.samples.size(), with.samples.size());
    EXPECT_EQ(Peak(without.samples, 0, without.samples.size()), 0);
    EXPECT_GT(Peak(with.samples, 0, with.samples.size()), 1000);
}

TEST(IntroSound, CtrlBreakStopsTheMusicBeforeTheEnd)
{
    IntroRun run = RunIntro("break", "--key 4:ctrl-break");
    EXPECT_EQ(run.exitCode, 255);
    int64_t restore = TimeOf(run, "vector 1c restore");
    ASSERT_GE(restore, 0);
    EXPECT_LE(restore, TimeOf(run, "exit ff"));
    EXPECT_LE(Peak(run.samples, SampleAt(restore + 5000), run.samples.size()), 8);
}

} // namespace
