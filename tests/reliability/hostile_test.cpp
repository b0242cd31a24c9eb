// A hostile environment: no display, no sound device, outputs that cannot be
// written. Each ends with one clear line and the documented exit code, or, for
// the sound device, one line and a silent run; never a crash or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "tests/reliability/headless_run.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

} // namespace

// No DISPLAY, no WAYLAND_DISPLAY and no video driver named: SDL finds nothing to
// open a window on.
TEST(HostileEnvironment, NoDisplayGivesOneLineAndCode2)
{
    std::string dir = ScratchDir("hostile-no-display");
    ProgramResult result = RunBounded(
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + INTRO_BINARY, dir, 30);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(LineCount(result.errors), 1u) << result.errors;
    EXPECT_NE(result.errors.find("--headless"), std::string::npos) << result.errors;
}

// A window on a virtual display but no sound device: one line, then the intro
// runs silent until it is stopped (a TERM ends it as it ends every run: 143).
TEST(HostileEnvironment, NoSoundDeviceGivesOneLineAndTheIntroRunsOn)
{
    if (!ToolFound("xvfb-run"))
        GTEST_SKIP() << "not installed: xvfb-run (Debian package xvfb)";
    std::string dir = ScratchDir("hostile-no-sound");
    std::string script = dir + "/run.sh";
    // The intro must still be running two seconds in; then it is asked to close.
    std::string body = "SDL_AUDIODRIVER=no-such-device \"$1\" --seed 1 2>\"$2/intro.err\" &\n"
                       "pid=$!\nsleep 2\nkill -0 $pid || exit 90\nkill -TERM $pid\nwait $pid\n";
    ASSERT_EQ(RunCommand("printf '%s' '" + body + "' > " + script), 0);
    ProgramResult result = RunBounded("xvfb-run -a sh " + script + " " + INTRO_BINARY + " " + dir, dir, 60);
    std::string errors = ReadFile(dir + "/intro.err");
    EXPECT_EQ(result.exitCode, 143) << "90: the intro ended before it was stopped\n" << errors << result.errors;
    EXPECT_EQ(LineCount(errors), 1u) << errors;
    EXPECT_NE(errors.find("No audio device"), std::string::npos) << errors;
}

// Outputs that cannot be written: refused before the run when they cannot be
// opened, reported after it when the device is full.
TEST(HostileEnvironment, UnwritableOutputsGiveOneLineAndCode2)
{
    std::string dir = ScratchDir("hostile-outputs");
    // A picture's name must end in .png: the full device stands behind one.
    std::string fullPicture = dir + "/full.png";
    ASSERT_EQ(RunCommand("ln -s /dev/full '" + fullPicture + "'"), 0);
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--trace /proc/version", "--trace '/proc/version': the file cannot be made: "},
        {"--shot 1:/proc/shot.png", "--shot '1:/proc/shot.png': the file cannot be made: "},
        {"--wav /dev/full", "Could not complete the file '/dev/full': No space left on device."},
        {"--trace /dev/full", "Could not complete the file '/dev/full': No space left on device."},
        {"--text-dump /dev/full", "Could not complete the file '/dev/full': No space left on device."},
        {"--shot 3:" + fullPicture, "Could not complete the file '" + fullPicture + "': No space left on device."},
    };
    for (const auto& test : cases) {
        ProgramResult result = RunHeadless("--key 2 " + test.arguments, dir);
        EXPECT_EQ(result.exitCode, 2) << test.arguments;
        EXPECT_EQ(LineCount(result.errors), 1u) << test.arguments << ": " << result.errors;
        EXPECT_NE(result.errors.find(test.message), std::string::npos) << test.arguments << ": " << result.errors;
    }
    // A device is written directly: it is never taken away, nor the link to it.
    struct stat full;
    EXPECT_TRUE(stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode)) << "/dev/full is no longer a device";
    EXPECT_EQ(RunCommand("test -L '" + fullPicture + "'"), 0) << "the link to /dev/full was taken away";
}
