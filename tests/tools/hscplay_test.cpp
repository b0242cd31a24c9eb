// hscplay end to end: it refuses a module from outside that breaks the format's
// rules, with one line naming the fault, and renders a good one.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/files.h"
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

TEST(HscPlay, RendersTheBoundedLengthAndTheTrace)
{
    std::string folder = TestFolder();
    std::string module = WriteModule(folder, GoodModule());
    std::string wav = folder + "/module.wav";
    std::string trace = folder + "/module.trace";
    RunResult result = RunHscPlay(module + " --seconds 2 --wav " + wav + " --trace " + trace);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::ifstream wavFile(wav, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<long>(wavFile.tellg()), 44 + 2 * 49716 * 4);
    std::ifstream traceFile(trace);
    std::string line;
    int ticks = 0, chipWrites = 0;
    while (std::getline(traceFile, line)) {
        ticks += line.find(" tick") != std::string::npos;
        chipWrites += line.find(" out 389 ") != std::string::npos;
    }
    EXPECT_EQ(ticks, 36); // 2 s at 18.2065 ticks a second
    EXPECT_GT(chipWrites, 0xC0);
}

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
