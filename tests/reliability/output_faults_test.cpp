// Outputs under faults a user's machine meets: a full disk, a reader that goes away,
// a SIGKILL, an ffmpeg that stops working. Each ends with one line and its exit code,
// leaves no file under a final name that is not whole, and completes the other outputs.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>
#include "tests/reliability/headless_run.h"
#include "tests/support/child_process.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> FolderNames(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (dirent* entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, ".."))
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// Replaces every "DIR" in `text` with `dir`.
std::string InFolder(std::string text, const std::string& dir)
{
    for (size_t at; (at = text.find("DIR")) != std::string::npos;)
        text.replace(at, 3, dir);
    return text;
}

// A 200 KB tmpfs with two 4 KB pages left: one for the old file of each case, one for
// a text-mode shot's picture (1.6 KB), too few for its cells (10 KB), a mode 13h shot
// (6 KB) or anything longer. Root may mount one (the CI runs as root); elsewhere the
// test is skipped.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& dir) : dir_(dir + "/small")
    {
        RunCommand("mkdir -p '" + dir_ + "'");
        mounted_ = RunCommand("mount -t tmpfs -o size=200k tmpfs '" + dir_ + "' 2>/dev/null") == 0 &&
                   RunCommand("dd if=/dev/zero of='" + dir_ + "/fill' bs=1k count=192 2>/dev/null") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            RunCommand("umount '" + dir_ + "'");
    }
    bool Mounted() const { return mounted_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    bool mounted_ = false;
};

struct FullDiskCase {
    const char* name;
    const char* arguments; // SMALL: the full disk's folder
    const char* file;      // the output that cannot be completed, in SMALL
    bool video;
};

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// The run stops with the file and the system's reason; the full disk holds what was
// there before, the old file under the output's name untouched, and no temporary; the
// WAV and the text dump written elsewhere are whole.
TEST_P(FullDisk, FailsTheRunAndLeavesNothingOfTheFile)
{
    const FullDiskCase& test = GetParam();
    if (test.video && !ToolFound("ffmpeg"))
        GTEST_SKIP() << "not installed: ffmpeg (Debian package ffmpeg)";
    std::string dir = ScratchDir(std::string("full-disk-") + test.name);
    SmallDisk disk(dir);
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (it needs root)";
    std::string arguments = test.arguments;
    arguments.replace(arguments.find("SMALL"), 5, disk.Dir());
    bool wavOnDisk = arguments.find("--wav") != std::string::npos;
    bool dumpOnDisk = arguments.find("--text-dump") != std::string::npos;
    std::string companions = (wavOnDisk ? "" : " --wav " + dir + "/w.wav") +
                             (dumpOnDisk ? "" : " --text-dump " + dir + "/d.txt");
    std::string file = disk.Dir() + "/" + test.file;
    WriteFile(file, "old\n"); // one of the two pages left
    ProgramResult result = RunBounded(std::string(INTRO_BINARY) + " --headless --seed 1 --key 2 " + arguments +
                                          companions, dir);
    EXPECT_EQ(result.exitCode, 2) << result.errors;
    EXPECT_EQ(Count(result.errors, "intro: "), 1u) << result.errors;
    std::string says = test.video ? "'" + file + "'" : "'" + file + "': No space left on device.";
    EXPECT_NE(result.errors.find(says), std::string::npos) << result.errors;
    EXPECT_EQ(Joined(FolderNames(disk.Dir())), "fill " + std::string(test.file));
    EXPECT_EQ(ReadFile(file), "old\n");
    if (!wavOnDisk)
        EXPECT_TRUE(WholeWav(dir + "/w.wav"));
    if (!dumpOnDisk)
        EXPECT_TRUE(WholeText(dir + "/d.txt", 26));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FullDisk,
    ::testing::Values(FullDiskCase{"Wav", "--wav SMALL/x.wav", "x.wav", false},
                      FullDiskCase{"Trace", "--trace SMALL/x.trace", "x.trace", false},
                      FullDiskCase{"TextDump", "--text-dump SMALL/x.txt", "x.txt", false},
                      FullDiskCase{"GraphicsShot", "--shot 1.5:SMALL/x.png", "x.png", false},
                      FullDiskCase{"TextShot", "--shot 0.5:SMALL/x.png", "x.txt", false},
                      FullDiskCase{"Mp4", "--video SMALL/x.mp4 --video-size 320x240", "x.mp4", true},
                      FullDiskCase{"Webm", "--video SMALL/x.webm --video-size 320x240", "x.webm", true}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// A reader that goes away mid-run: EPIPE is a failed write like any other, said in one
// line with exit 2 rather than a silent death by SIGPIPE, and the WAV beside is whole.
TEST(ClosedPipe, EndsTheRunWithTheReasonAndCompletesTheRest)
{
    std::string dir = ScratchDir("closed-pipe");
    std::string command = "bash -c '" + std::string(INTRO_BINARY) + " --headless --seed 1 --key 2 --wav " + dir +
                          "/w.wav --trace /dev/stdout 2>" + dir + "/err | head -c 200000 >/dev/null; " +
                          "exit ${PIPESTATUS[0]}'";
    EXPECT_EQ(RunCommand(command), 2);
    std::string errors = ReadFile(dir + "/err");
    EXPECT_EQ(errors, "intro: Could not complete the file '/dev/stdout': Broken pipe.\n");
    EXPECT_TRUE(WholeWav(dir + "/w.wav"));
}

// A named pipe cannot be renamed onto: it is written directly, and its reader gets
// the same trace as a file does, with no temporary made beside it.
TEST(NamedPipe, IsWrittenDirectly)
{
    std::string dir = ScratchDir("named-pipe");
    ASSERT_EQ(RunCommand("mkfifo '" + dir + "/pipe'"), 0);
    std::string run = std::string("timeout 60 ") + INTRO_BINARY + " --headless --seed 1 --key 2 --trace ";
    std::string reader = "cat '" + dir + "/pipe' > '" + dir + "/copy' & ";
    EXPECT_EQ(RunCommand(reader + run + dir + "/pipe; code=$?; wait; exit $code"), 0);
    ASSERT_EQ(RunCommand(run + dir + "/file"), 0);
    EXPECT_FALSE(ReadFile(dir + "/file").empty());
    EXPECT_TRUE(ReadFile(dir + "/copy") == ReadFile(dir + "/file")) << "the pipe's reader got another trace";
    EXPECT_EQ(Joined(FolderNames(dir)), "copy file pipe");
}

// SIGKILL ends the program with no chance to act: what it left is either whole under
// its final name (a shot already taken) or a hidden temporary, never a partial file
// under a final name, nor the empty files of the check before the run.
TEST(Killed, LeavesNoPartialFileUnderAFinalName)
{
    std::string dir = ScratchDir("killed");
    pid_t pid = StartProgram({INTRO_BINARY, "--headless", "--seed", "1", "--key", "3600", "--wav", dir + "/k.wav",
                              "--trace", dir + "/k.trace", "--text-dump", dir + "/k.txt", "--shot",
                              "1.5:" + dir + "/early.png", "--shot", "3000:" + dir + "/late.png"},
                             {}, dir + "/../killed.log");
    ASSERT_GT(pid, 0);
    // Killed once the early shot is in place, however long the machine takes to get there.
    for (int tries = 0; tries < 1200 && access((dir + "/early.png").c_str(), F_OK) != 0; tries++)
        usleep(50000);
    kill(pid, SIGKILL);
    StopProgram(pid, 30);
    std::vector<std::string> names = FolderNames(dir);
    std::regex temporary(R"(\.k\.(wav|trace)\.[A-Za-z0-9]{6}\.part)");
    std::vector<std::string> finals;
    for (const std::string& name : names)
        if (!std::regex_match(name, temporary))
            finals.push_back(name);
    EXPECT_EQ(Joined(finals), "early.png") << "in the folder: " << Joined(names);
}

class DeadlySignal : public ::testing::TestWithParam<int> {};

// A signal the program does not stop on still lets it act before it dies: the
// temporaries of the outputs under way are removed, and it dies of that signal.
TEST_P(DeadlySignal, RemovesTheTemporariesBeforeTheProgramDies)
{
    int number = GetParam();
    std::string dir = ScratchDir("deadly-signal-" + std::to_string(number));
    pid_t pid = StartProgram({INTRO_BINARY, "--headless", "--seed", "1", "--key", "3600", "--wav", dir + "/k.wav",
                              "--trace", dir + "/k.trace"},
                             {}, dir + "/../deadly-signal.log");
    ASSERT_GT(pid, 0);
    for (int tries = 0; tries < 1200 && FolderNames(dir).size() < 2; tries++)
        usleep(50000);
    ASSERT_EQ(FolderNames(dir).size(), 2u) << "the temporaries did not appear: " << Joined(FolderNames(dir));
    kill(pid, number);
    int status = 0;
    FinishProgram(pid, false, &status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    EXPECT_EQ(Joined(FolderNames(dir)), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, DeadlySignal, ::testing::Values(SIGQUIT, SIGABRT, SIGSEGV, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

struct StallCase {
    const char* name;
    const char* standIn;  // the shell script run as ffmpeg; DIR/ended is written when it gets SIGTERM
    bool signalled;       // SIGTERM is sent to the intro once the stand-in has stalled
    bool ignoresTerm;     // the stand-in goes on after SIGTERM: SIGKILL must end it
    int exitCode;
    const char* says;
};

class StalledFfmpeg : public ::testing::TestWithParam<StallCase> {};

// An ffmpeg that stops working never holds the run: it is ended with SIGTERM (the
// stand-in says it got one), then SIGKILL if need be, and no video is left, under its
// name or a temporary.
TEST_P(StalledFfmpeg, IsEndedAndLeavesNoVideo)
{
    const StallCase& test = GetParam();
    std::string dir = ScratchDir(std::string("stalled-ffmpeg-") + test.name);
    std::string bin = dir + "/bin", out = dir + "/out";
    ASSERT_EQ(RunCommand("mkdir -p '" + bin + "' '" + out + "'"), 0);
    std::string trap = std::string("trap 'echo ended > DIR/ended") + (test.ignoresTerm ? "" : "; exit 143") + "' TERM";
    WriteFile(bin + "/ffmpeg", InFolder("#!/bin/sh\necho $$ > DIR/pid\n" + trap + "\n" + test.standIn +
                                            "\ntouch DIR/stalled\nwhile :; do sleep 1; done\n",
                                        dir));
    ASSERT_EQ(RunCommand("chmod +x '" + bin + "/ffmpeg'"), 0);
    pid_t pid = StartProgram({INTRO_BINARY, "--seed", "1", "--key", "2", "--video", out + "/v.mp4", "--video-size",
                              "320x240"},
                             {"PATH=" + bin + ":/usr/bin:/bin"}, dir + "/log");
    ASSERT_GT(pid, 0);
    if (test.signalled) {
        for (int tries = 0; tries < 1200 && access((dir + "/stalled").c_str(), F_OK) != 0; tries++)
            usleep(50000);
        kill(pid, SIGTERM);
    }
    // Far longer than the grace: a run that hangs fails here rather than holding CI.
    int code = StopProgram(pid, 120);
    // A stand-in the program failed to end must not outlive the test (it leads a group).
    if (int standIn = atoi(ReadFile(dir + "/pid").c_str()))
        kill(-standIn, SIGKILL);
    std::string log = ReadFile(dir + "/log");
    EXPECT_EQ(code, test.exitCode) << log;
    EXPECT_NE(log.find(test.says), std::string::npos) << log;
    EXPECT_EQ(ReadFile(dir + "/ended"), "ended\n") << "the stand-in was not ended with SIGTERM";
    EXPECT_EQ(Joined(FolderNames(out)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Stands, StalledFfmpeg,
    ::testing::Values(
        StallCase{"StopsReadingThenSigterm", "head -c 1000000 >/dev/null", true, false, 143, "ffmpeg stopped working"},
        StallCase{"StopsReading", "head -c 1000000 >/dev/null", false, false, 2, "ffmpeg stopped taking the video"},
        StallCase{"NeverExitsAfterItsInput", "cat <&3 >/dev/null & cat >/dev/null; wait", false, false, 2,
                  "ffmpeg stopped working"},
        StallCase{"IgnoresSigterm", "cat <&3 >/dev/null & cat >/dev/null; wait", false, true, 2,
                  "ffmpeg stopped working"}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

} // namespace
