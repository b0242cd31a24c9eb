// Every way a run ends completes its outputs: a WAV file's header tells its true
// length, a trace ends on a whole line, a text dump is whole, a video is closed so
// that players read it; and SIGINT, SIGTERM and SIGHUP end a run with 130, 143 and
// 129, headless and in the window alike. A recording ends in the silence of the stopped chip.
#include <gtest/gtest.h>
#include <signal.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "tests/reliability/headless_run.h"
#include "tests/support/child_process.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"

namespace {

// Starts the program, waits `seconds`, sends `signal`; its exit code.
int SignalledRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& log, double seconds, int signal)
{
    pid_t pid = StartProgram(argv, environment, log);
    if (pid < 0)
        return -1;
    usleep(static_cast<useconds_t>(seconds * 1e6));
    kill(pid, signal);
    return StopProgram(pid, 30);
}

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
};

class HeadlessSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HeadlessSignal, EndsWithTheShellsCodeAndEveryFileComplete)
{
    std::string dir = ScratchDir(std::string("signal-headless-") + GetParam().name);
    // A key an hour in: the graphics stage runs until the signal comes.
    int code = SignalledRun({INTRO_BINARY, "--headless", "--seed", "1", "--key", "3600", "--wav", dir + "/s.wav",
                             "--trace", dir + "/r.trace", "--text-dump", dir + "/d.txt"},
                            {}, dir + "/log", 1.0, GetParam().signal);
    EXPECT_EQ(code, GetParam().exitCode) << ReadFile(dir + "/log");
    EXPECT_TRUE(WholeWav(dir + "/s.wav"));
    EXPECT_TRUE(WholeText(dir + "/r.trace", 0));
    EXPECT_TRUE(WholeText(dir + "/d.txt", 26));
}

TEST_P(HeadlessSignal, LeavesAVideoThatPlayersRead)
{
    if (!ToolFound("ffmpeg") || !ToolFound("ffprobe"))
        GTEST_SKIP() << "not installed: ffmpeg (Debian package ffmpeg)";
    std::string dir = ScratchDir(std::string("signal-video-") + GetParam().name);
    int code = SignalledRun({INTRO_BINARY, "--seed", "1", "--key", "3600", "--video", dir + "/v.mp4", "--video-size",
                             "320x240"},
                            {}, dir + "/log", 3.0, GetParam().signal);
    EXPECT_EQ(code, GetParam().exitCode) << ReadFile(dir + "/log");
    std::vector<StreamFields> streams = ProbeStreams(dir + "/v.mp4");
    ASSERT_EQ(streams.size(), 2u) << "ffprobe cannot read the video\n" << ReadFile(dir + "/log");
    EXPECT_EQ(streams[0]["codec_type"], "video");
    EXPECT_EQ(streams[1]["codec_type"], "audio");
}

TEST_P(HeadlessSignal, EndsTheWindowTheSameWay)
{
    if (!ToolFound("Xvfb"))
        GTEST_SKIP() << "not installed: Xvfb (Debian package xvfb)";
    std::string dir = ScratchDir(std::string("signal-window-") + GetParam().name);
    VirtualDisplay display;
    ASSERT_TRUE(StartDisplay(display, dir + "/xvfb.log"));
    int code = SignalledRun({INTRO_BINARY, "--seed", "1", "--wav", dir + "/s.wav"},
                            {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy"}, dir + "/log", 2.0,
                            GetParam().signal);
    StopDisplay(display);
    EXPECT_EQ(code, GetParam().exitCode) << ReadFile(dir + "/log");
    EXPECT_TRUE(WholeWav(dir + "/s.wav"));
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessSignal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 130}, SignalCase{"Terminate", SIGTERM, 143},
                                           SignalCase{"HangUp", SIGHUP, 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// The intro stops the music 20 ms after it starts to fade it: the recording goes on
// until the stopped chip is silent, instead of ending on a cut at full level.
TEST(Recording, EndsInSilence)
{
    std::string dir = ScratchDir("recording-tail");
    ASSERT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed 1 --key 5 --wav " + dir + "/s.wav"), 0);
    std::vector<int16_t> samples;
    ASSERT_TRUE(WholeWav(dir + "/s.wav", &samples));
    const size_t lastTenMs = 2 * 49716 / 100;
    ASSERT_GT(samples.size(), lastTenMs);
    double sum = 0;
    for (size_t i = samples.size() - lastTenMs; i < samples.size(); i++)
        sum += double(samples[i]) * samples[i];
    EXPECT_LT(sqrt(sum / lastTenMs), 30.0);
}

} // namespace
