// Determinism: a headless run is a function of its seed and key script, down to
// the byte of every output file; the seed reaches the credits' typos and nothing
// that comes before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/vpc/opl2.h"
#include "tests/reliability/headless_run.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

const int WavHeaderBytes = 44;
const int WavFrameBytes = 4;

// Shots in the text fade, the graphics stage, the closing fade and the typer;
// a shift that ends nothing, and a space at 4 s.
const std::string Script = " --key 2.5:shift --key 4 --shot 0.7:fade.png --shot 3:effect.png --shot 6:closing.png"
                           " --shot 11:typer.png";
const char* Outputs[] = {"fade.png", "fade.txt", "effect.png", "closing.png", "typer.png", "typer.txt",
                         "intro.wav", "run.trace", "screen.txt"};

std::string RunWithSeed(const std::string& name, int seed)
{
    std::string dir = ScratchDir("determinism-" + name);
    std::string arguments = "--seed " + std::to_string(seed) + Script + " --wav intro.wav --trace run.trace" +
                            " --text-dump screen.txt";
    // The shots are named relative to the folder the program runs in.
    ProgramResult result = RunBounded("sh -c 'cd \"" + dir + "\" && exec " + INTRO_BINARY + " --headless " + arguments + "'", dir);
    EXPECT_EQ(result.exitCode, 0) << arguments << "\n" << result.errors;
    return dir;
}

} // namespace

TEST(Determinism, TheSameSeedAndKeysGiveTheSameFilesByteForByte)
{
    std::string first = RunWithSeed("first", 11), second = RunWithSeed("second", 11);
    for (const char* output : Outputs) {
        std::string content = ReadFile(first + "/" + output);
        EXPECT_FALSE(content.empty()) << output;
        EXPECT_TRUE(content == ReadFile(second + "/" + output)) << output << " differs between two identical runs";
    }
}

TEST(Determinism, AnotherSeedChangesTheTyposAndNothingBeforeThem)
{
    std::string one = RunWithSeed("seed-11", 11), other = RunWithSeed("seed-12", 12);
    std::vector<TraceEvent> traceOne = ReadTraceFile(one + "/run.trace");
    std::vector<TraceEvent> traceOther = ReadTraceFile(other + "/run.trace");
    Nanoseconds typing = TypingStarts(traceOne);
    ASSERT_GT(typing, 0);
    ASSERT_EQ(TypingStarts(traceOther), typing);

    size_t same = 0;
    while (same < traceOne.size() && same < traceOther.size() &&
           FormatTraceEvent(traceOne[same]) == FormatTraceEvent(traceOther[same]))
        same++;
    ASSERT_LT(same, traceOne.size()) << "the seeds gave the same typos";
    EXPECT_GE(traceOne[same].time, typing) << "first difference: " << FormatTraceEvent(traceOne[same]) << " / "
                                           << FormatTraceEvent(traceOther[same]);

    for (const char* shot : {"fade.png", "effect.png", "closing.png"})
        EXPECT_TRUE(ReadFile(one + "/" + shot) == ReadFile(other + "/" + shot)) << shot;
    std::string wavOne = ReadFile(one + "/intro.wav"), wavOther = ReadFile(other + "/intro.wav");
    size_t typingBytes = WavHeaderBytes + size_t(typing * OplSampleRate / NsPerSecond) * WavFrameBytes;
    ASSERT_GE(wavOne.size(), typingBytes);
    ASSERT_GE(wavOther.size(), typingBytes);
    EXPECT_TRUE(wavOne.compare(WavHeaderBytes, typingBytes - WavHeaderBytes, wavOther, WavHeaderBytes,
                               typingBytes - WavHeaderBytes) == 0)
        << "the sound before the typer differs";
    // The typos are all corrected: the screens end alike.
    EXPECT_EQ(ReadFile(one + "/screen.txt"), ReadFile(other + "/screen.txt"));
}
