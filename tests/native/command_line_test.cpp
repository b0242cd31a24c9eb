// The native program's command line: a bad option, and a key script that runs out
// while the intro waits for a key, each end with one line and their own exit code.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include "tests/support/commands.h"
#include "tests/support/files.h"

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
