// hscplay end to end: it refuses a module from outside that breaks the format's
// rules, with one line naming the fault, a length by the intro's rule for times, and
// a file it cannot read or write with the system's reason; it renders a good module,
// its recording ending on the stopped chip's silence.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/seconds_cases.h"
#include "tests/support/test_module.h"

namespace {

const std::string HscPlay = std::string(BUILD_DIR) + "/hscplay";

struct RunResult {
    int exitCode;
    std::string output; // stdout and stderr
};

RunResult RunHscPlay(const std::string& arguments)
{
    RunResult result;
    result.exitCode = RunCapturing(HscPlay + " " + arguments, result.output);
    return result;
}

// A folder of its own for each test, as tests may run side by side.
std::string TestFolder()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("hscplay_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return ScratchDir(name);
}

std::string WriteModule(const std::string& folder, const std::vector<uint8_t>& bytes)
{
    std::string path = folder + "/module.hsc";
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

// A playable module: two patterns, order 0, 1, FFh.
std::vector<uint8_t> GoodModule()
{
    TestModule module(2, {0, 1, 0xFF});
    module.SetCell(0, 0, 0, 0x30);
    module.SetCell(1, 0, 0, 0x35, 0x01);
    return module.bytes;
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    const char* message; // a part of the one line
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheFaultOnOneLineAndExitsWith1)
{
    std::string path = WriteModule(TestFolder(), GetParam().make());
    RunResult result = RunHscPlay(path + " --seconds 1 --wav /dev/null");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find(GetParam().message), std::string::npos) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    BadModules, Refusal,
    ::testing::Values(
        RefusalCase{"Truncated",
                    [] {
                        std::vector<uint8_t> bytes = GoodModule();
                        bytes.resize(bytes.size() - 100);
                        return bytes;
                    },
                    "is not 1,587 + 1,152 x P"},
        RefusalCase{"HeaderOnly",
                    [] {
                        std::vector<uint8_t> bytes = GoodModule();
                        bytes.resize(1587);
                        return bytes;
                    },
                    "is not 1,587 + 1,152 x P"},
        RefusalCase{"BadNoteByte",
                    [] {
                        TestModule module(2, {0, 1, 0xFF});
                        module.SetCell(1, 17, 6, 0x62);
                        return module.bytes;
                    },
                    "pattern 1, row 17, channel 6 holds the invalid note byte 62h"},
        RefusalCase{"MissingPattern",
                    [] {
                        TestModule module(2, {0, 1, 2, 0xFF});
                        return module.bytes;
                    },
                    "order position 2 names pattern 2, but the module stores only 2"},
        RefusalCase{"JumpFirst",
                    [] {
                        TestModule module(2, {0x81, 1, 0xFF});
                        return module.bytes;
                    },
                    "order position 0 holds the jump 81h"},
        RefusalCase{"JumpOntoJump",
                    [] {
                        TestModule module(2, {0, 0x83, 1, 0xFF});
                        return module.bytes;
                    },
                    "lands on position 3, which names no pattern"},
        RefusalCase{"NoEnd",
                    [] {
                        TestModule module(1, {});
                        return module.bytes;
                    },
                    "runs past position 50"},
        RefusalCase{"OneByte", [] { return std::vector<uint8_t>(1, 0); }, "its length, 1 byte, is not"},
        RefusalCase{"TooLong", [] { return std::vector<uint8_t>(1587 + 129 * 1152, 0); },
                    "longer than an HSC module can be (at most 149,043 bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HscPlay, RefusesAFileThatIsNotThere)
{
    RunResult result = RunHscPlay(TestFolder() + "/no-such-module.hsc --wav /dev/null");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("cannot open"), std::string::npos) << result.output;
}

// The length as the intro reads its times, from one tick of the BIOS timer that
// drives the player (65,536 / 1,193,182 s): anything shorter would play nothing.
TEST(HscPlay, TakesALengthByTheIntrosRuleFromOneTick)
{
    const int64_t Tick = 54925401; // ns, rounded down
    for (const SecondsCase& test : SecondsCases) {
        RunResult result = RunHscPlay(std::string("a.hsc --seconds '") + test.text + "' --help");
        std::string refusal = std::string("--seconds '") + test.text + "': ";
        if (test.nanoseconds >= Tick) {
            EXPECT_EQ(result.exitCode, 0) << "'" << test.text << "': " << result.output;
            continue;
        }
        if (test.nanoseconds >= 0)
            refusal += "the length must be at least one tick of the BIOS timer that drives the player (18.2 a "
                       "second): 0.055 s.";
        else
            refusal += "the time must be decimal seconds from 0 to 3600";
        EXPECT_EQ(result.exitCode, 2) << "'" << test.text << "'";
        EXPECT_NE(result.output.find(refusal), std::string::npos) << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
    EXPECT_EQ(RunHscPlay("a.hsc --seconds 0.0549254 --help").exitCode, 2);
    EXPECT_EQ(RunHscPlay("a.hsc --seconds 0.054925401 --help").exitCode, 0);
}

// The WAV's samples, both channels.
std::vector<int16_t> WavSamples(const std::string& path)
{
    std::string bytes = ReadFile(path);
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8));
    return samples;
}

int Peak(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame)
{
    int peak = 0;
    for (size_t i = fromFrame * 2; i < toFrame * 2 && i < samples.size(); i++)
        peak = std::max(peak, abs(samples[i]));
    return peak;
}

// The song at full play when it is stopped: the recording goes on for a quarter of a
// second, as the intro's do, and ends on the silenced chip, not on a cut.
TEST(HscPlay, ARecordingEndsOnTheStoppedChipsSilence)
{
    const size_t Rate = 49716, Stop = 3 * Rate, Tail = Rate / 4;
    std::string wav = TestFolder() + "/song.wav";
    RunResult result = RunHscPlay(std::string(BUILD_DIR) + "/song.hsc --seconds 3 --wav " + wav);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<int16_t> samples = WavSamples(wav);
    ASSERT_EQ(samples.size(), (Stop + Tail) * 2);
    EXPECT_GT(Peak(samples, Stop - Rate / 10, Stop), 300) << "the song is not playing at the stop";
    // The chip's fastest release dies away within a few milliseconds.
    EXPECT_LE(Peak(samples, Stop + Rate / 50, Stop + Tail), 8);
}

TEST(HscPlay, RendersTheBoundedLengthAndTheTrace)
{
    std::string folder = TestFolder();
    std::string module = WriteModule(folder, GoodModule());
    std::string wav = folder + "/module.wav";
    std::string trace = folder + "/module.trace";
    RunResult result = RunHscPlay(module + " --seconds 2 --wav " + wav + " --trace " + trace);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::ifstream wavFile(wav, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<long>(wavFile.tellg()), 44 + (2 * 49716 + 49716 / 4) * 4); // and the tail
    std::ifstream traceFile(trace);
    std::string line;
    int ticks = 0, chipWrites = 0;
    while (std::getline(traceFile, line)) {
        ticks += line.find(" tick") != std::string::npos;
        chipWrites += line.find(" out 389 ") != std::string::npos;
    }
    EXPECT_EQ(ticks, 36); // 2 s at 18.2065 ticks a second; the trace ends at the stop
    EXPECT_GT(chipWrites, 0xC0);
}

// A file hscplay cannot read or write: exit 1, with the file and the system's reason
// on the last line. MODULE stands for a good module, WAV for a good WAV file, both in
// the test's own folder.
struct FileFault {
    const char* name;
    const char* arguments;
    const char* says;
    bool pipedToAReaderThatLeaves; // standard output read by `head -c 100`, which then leaves
};

void PrintTo(const FileFault& fault, std::ostream* out) { *out << fault.arguments; }

class FileFaults : public ::testing::TestWithParam<FileFault> {};

void ReplaceAll(std::string& text, const std::string& word, const std::string& by)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

TEST_P(FileFaults, NameTheFileAndTheSystemsReason)
{
    const FileFault& fault = GetParam();
    std::string folder = TestFolder();
    std::string arguments = fault.arguments;
    ReplaceAll(arguments, "MODULE", WriteModule(folder, GoodModule()));
    ReplaceAll(arguments, "WAV", folder + "/good.wav");
    std::string command = "cd '" + folder + "' && " + HscPlay + " " + arguments;
    std::string output;
    int code;
    if (fault.pipedToAReaderThatLeaves) {
        RunCommand("(" + command + " 2>err; echo $? >code) | head -c 100 >/dev/null");
        output = ReadFile(folder + "/err");
        code = atoi(ReadFile(folder + "/code").c_str());
    } else {
        code = RunCapturing(command, output);
    }
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find(fault.says), std::string::npos) << output;
    if (std::string(fault.arguments).find("WAV") != std::string::npos) {
        // The other file is completed all the same: its header counts every sample.
        std::string wav = ReadFile(folder + "/good.wav");
        ASSERT_GT(wav.size(), 44u);
        uint32_t data = 0;
        for (int i = 3; i >= 0; i--)
            data = data << 8 | static_cast<uint8_t>(wav[40 + i]);
        EXPECT_EQ(data, wav.size() - 44);
    }
}

INSTANTIATE_TEST_SUITE_P(
    HscPlay, FileFaults,
    ::testing::Values(
        FileFault{"ModuleIsAFolder", ". --wav x.wav", ".: cannot read the file (Is a directory).", false},
        FileFault{"WavInNoFolder", "MODULE --wav no/x.wav",
                  "no/x.wav: cannot write the file (No such file or directory).", false},
        FileFault{"TraceInNoFolder", "MODULE --trace no/x.trace",
                  "no/x.trace: cannot write the file (No such file or directory).", false},
        FileFault{"FullDiskWav", "MODULE --seconds 2 --wav /dev/full",
                  "Could not complete the file '/dev/full': No space left on device.", false},
        FileFault{"FullDiskTraceBesideAWav", "MODULE --seconds 2 --trace /dev/full --wav WAV",
                  "Could not complete the file '/dev/full': No space left on device.", false},
        FileFault{"ClosedPipe", "MODULE --seconds 30 --trace /dev/stdout",
                  "Could not complete the file '/dev/stdout': Broken pipe.", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The command line as the intro's program treats it: --help on standard output with
// code 0, a usage error in one line with code 2 (a refused module keeps code 1).
TEST(HscPlay, AnswersHelpAndMisuseAsTheIntroDoes)
{
    std::string output;
    EXPECT_EQ(RunCapturing(HscPlay + " --help 2>/dev/null", output), 0);
    EXPECT_NE(output.find("Usage: hscplay FILE"), std::string::npos) << output;
    for (const char* arguments : {"", "--bogus", "a.hsc b.hsc", "a.hsc --seconds 0", "a.hsc --wav"}) {
        RunResult result = RunHscPlay(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments << ": " << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << arguments << ": " << result.output;
    }
}
