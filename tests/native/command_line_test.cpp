// The native program's command line: a bad option, and a key script that runs out
// while the intro waits for a key, each end with one line and their own exit code.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/seconds_cases.h"

TEST(HeadlessRun, RejectsABadOptionWithOneLineAndCode2)
{
    std::string dir = ScratchDir("options");
    const char* bad[] = {"--bogus", "--key", "--key x", "--key 3:nokey", "--shot 3", "--seed -1",
                         "--trace /nonexistent-dir/t.trace"};
    for (const char* arguments : bad) {
        std::string command = std::string(INTRO_BINARY) + " --headless " + arguments + " 2>" + dir + "/err";
        EXPECT_EQ(RunCommand(command), 2) << arguments;
        std::string message = ReadFile(dir + "/err");
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << arguments << ": " << message;
    }
}

TEST(HeadlessRun, WaitingForAKeyThatNeverComesEndsWithCode3)
{
    std::string dir = ScratchDir("starved");
    std::string command = std::string(INTRO_BINARY) + " --headless --key 2:shift 2>" + dir + "/err";
    EXPECT_EQ(RunCommand(command), 3);
    EXPECT_NE(ReadFile(dir + "/err").find("--key"), std::string::npos);
}

// Values the program must refuse before it runs: one line that names the option, the
// value and the rule, and exit code 2.
TEST(CommandLine, RefusesNonsenseNamingTheOptionTheValueAndTheRule)
{
    std::string dir = ScratchDir("refusals");
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--key 5:tab", "--key '5:tab': unknown key name 'tab'"},
        {"--shot 5:x.jpg", "--shot '5:x.jpg': the file's name must end in .png"},
        {"--shot 5:x", "--shot '5:x': the file's name must end in .png"},
        {"--shot 4000:x.png", "--shot '4000:x.png': the time must be decimal seconds"},
        {"--wav ''", "--wav '': the file's name must not be empty"},
        {"--trace ''", "--trace '': the file's name must not be empty"},
        {"--text-dump ''", "--text-dump '': the file's name must not be empty"},
        {"--video ''", "--video '': the file's name must not be empty"},
        {"--video-size 640x480", "--video-size sets the size of a video: give --video FILE too"},
        {"--seed 4294967296", "--seed '4294967296': the seed must be a whole number from 0 to 4294967295"},
        {"--seed +1", "--seed '+1': the seed must be a whole number"},
        {"--fm-core opl3", "--fm-core 'opl3': the FM core must be 'nuked' or 'dbopl'."},
        // A value forgotten: the next option is not taken as a file's name.
        {"--wav --no-opl", "--wav '--no-opl': a file's name must not begin with '--'"},
        {"--trace --headless", "--trace '--headless': a file's name must not begin with '--'"},
        // A single value given twice, even where the first alone would be refused.
        {"--text-dump / --text-dump ok.txt", "--text-dump 'ok.txt': --text-dump is given twice"},
        {"--seed 1 --seed 2", "--seed '2': --seed is given twice"},
        {"--wav a.wav --wav=b.wav", "--wav 'b.wav': --wav is given twice"},
        // --option=value is --option value.
        {"--video=-x.avi", "--video '-x.avi': the file's name must end in .mp4 or .webm"},
        {"--wav=", "--wav '': the file's name must not be empty"},
        {"--key=0x10", "--key '0x10': the time must be decimal seconds"},
        {"--headless=yes", "--headless 'yes': --headless takes no value"},
        {"--colour=red", "Unknown option '--colour'"},
        // Files that cannot be made, with the system's reason; nothing is made to find out.
        {"--wav nodir/x.wav", "--wav 'nodir/x.wav': the file cannot be made: No such file or directory."},
        {"--shot 1:nodir/x.png", "--shot '1:nodir/x.png': the file cannot be made: No such file or directory."},
        {"--trace .", "--trace '.': the file cannot be made: Is a directory."},
    };
    for (const auto& test : cases) {
        std::string output;
        int code = RunCapturing("cd '" + dir + "' && " + INTRO_BINARY + " --headless " + test.arguments, output);
        EXPECT_EQ(code, 2) << test.arguments;
        EXPECT_NE(output.find(test.says), std::string::npos) << test.arguments << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << test.arguments << ": " << output;
    }
    EXPECT_EQ(RunCommand("cd '" + dir + "' && [ -z \"$(ls)\" ]"), 0) << "a refused run left a file";
}

// A time as the shared table has it: refused in one line that names the rule, or
// taken (then --help answers, after the whole command line is read).
TEST(CommandLine, ReadsTimesByTheCommandLinesRule)
{
    for (const SecondsCase& test : SecondsCases) {
        std::string output;
        int code = RunCapturing(std::string(INTRO_BINARY) + " --key '" + test.text + "' --help", output);
        if (test.nanoseconds >= 0) {
            EXPECT_EQ(code, 0) << "'" << test.text << "': " << output;
            continue;
        }
        EXPECT_EQ(code, 2) << "'" << test.text << "'";
        std::string says = std::string("--key '") + test.text + "': the time must be decimal seconds from 0 to 3600";
        EXPECT_NE(output.find(says), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

// Times at the rule's edges are taken.
TEST(CommandLine, TakesDecimalSecondsUpToAnHour)
{
    std::string dir = ScratchDir("edges");
    for (const char* arguments : {"--key 0 --key 5", "--key 4.25 --key 3600", "--key 12.000000001"})
        EXPECT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed 1 " + arguments + " 2>/dev/null"), 0)
            << arguments;
}

// A shot the run never reaches is an output that could not be made: the run fails
// with the shot named, and leaves no file of that name.
TEST(CommandLine, AShotAfterTheRunsEndFailsItAndLeavesNoFile)
{
    std::string dir = ScratchDir("late-shot");
    std::string output;
    int code = RunCapturing(std::string(INTRO_BINARY) + " --headless --seed 1 --key 5 --shot 3:" + dir +
                                "/early.png --shot 3000:" + dir + "/late.png",
                            output);
    EXPECT_EQ(code, 2) << output;
    EXPECT_NE(output.find("before the shot for '" + dir + "/late.png' at 3000.000 s"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(access((dir + "/late.png").c_str(), F_OK), -1);
    EXPECT_EQ(access((dir + "/early.png").c_str(), F_OK), 0);
}

// Two outputs on one file would overwrite or interleave each other: refused before the
// run, whichever way the names are spelt, shots' text files included; nothing is made
// and a file already there keeps its bytes. Devices such as /dev/null may be shared.
TEST(CommandLine, RefusesTwoOutputsOnOneFile)
{
    std::string dir = ScratchDir("clashes");
    ASSERT_EQ(RunCommand("cd '" + dir + "' && mkdir sub && echo kept > old.wav && ln old.wav hard.wav && "
                         "ln -s old.wav soft.wav"), 0);
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--wav same --trace same", "--wav 'same': it names the same file as --trace 'same'"},
        {"--wav same.png --shot 1:same.png", "--shot '1:same.png': it names the same file as --wav 'same.png'"},
        {"--text-dump x.txt --shot 1:x.png",
         "--shot '1:x.png': its text file 'x.txt' is the same file as --text-dump 'x.txt'"},
        {"--shot 1:a.png --shot 2:./a.png", "--shot '2:./a.png': it names the same file as --shot '1:a.png'"},
        {"--wav sub/../w.wav --trace ./w.wav", "--wav 'sub/../w.wav': it names the same file as --trace './w.wav'"},
        {"--wav old.wav --trace hard.wav", "--wav 'old.wav': it names the same file as --trace 'hard.wav'"},
        {"--wav old.wav --text-dump soft.wav", "--wav 'old.wav': it names the same file as --text-dump 'soft.wav'"},
        {"--trace /dev/stdout --text-dump /proc/self/fd/1", "the same file as"},
    };
    for (const auto& test : cases) {
        std::string output;
        // Standard output is a pipe here: its two names are one file that is not a device.
        int code = RunCapturing("cd '" + dir + "' && " + INTRO_BINARY + " --headless --key 2 " + test.arguments,
                                output);
        EXPECT_EQ(code, 2) << test.arguments;
        EXPECT_NE(output.find(test.says), std::string::npos) << test.arguments << ": " << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << test.arguments << ": " << output;
    }
    EXPECT_EQ(CommandOutput("cd '" + dir + "' && ls -A"), "hard.wav\nold.wav\nsoft.wav\nsub\n")
        << "a refused run made a file";
    EXPECT_EQ(ReadFile(dir + "/old.wav"), "kept\n");
    EXPECT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed 1 --key 2 --wav /dev/null --trace /dev/null"),
              0);
    // The same shot asked for twice is one output.
    EXPECT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed 1 --key 2 --shot 1:" + dir +
                         "/twice.png --shot 1.0:" + dir + "/twice.png"),
              0);
}

// --option=value gives the run the option's value: the same trace as --option value.
TEST(CommandLine, TakesTheValueAfterAnEqualsSign)
{
    std::string dir = ScratchDir("equals");
    ASSERT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed 7 --key 2:enter --trace " + dir + "/a"), 0);
    ASSERT_EQ(RunCommand(std::string(INTRO_BINARY) + " --headless --seed=7 --key=2:enter --trace=" + dir + "/b"), 0);
    EXPECT_EQ(ReadFile(dir + "/a"), ReadFile(dir + "/b"));
    EXPECT_FALSE(ReadFile(dir + "/a").empty());
}
