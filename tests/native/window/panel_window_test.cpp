// The inspector's panel in a real window on a virtual X display: Ctrl+F2 widens the
// window by the panel and draws it beside the picture, which keeps its place and
// size; Ctrl+F2 again gives the width back; neither key reaches the PC.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "inspector/panel.h"
#include "native/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"
#include "tests/support/trace_file.h"

namespace {

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!ToolFound(tool))
                GTEST_SKIP() << tool << " is not installed";
        dir = ScratchDir("panel-window");
        // Room for the widened window: 1067 + 533 dots.
        ASSERT_TRUE(StartDisplay(xvfb, dir + "/xvfb.log", "1700x1000x24")) << "Xvfb did not start";
    }
    void TearDown() override
    {
        if (intro > 0)
            kill(intro, SIGKILL), StopProgram(intro);
        StopDisplay(xvfb);
    }
    std::string XdoTool(const std::string& arguments) { return ::XdoTool(xvfb, arguments); }
    void Press(const std::string& window, const std::string& keys) { PressKeys(xvfb, window, keys); }
    // Waits up to ten seconds for the window to be `size` ("1600x800").
    bool WaitForSize(const std::string& window, const std::string& size)
    {
        for (double start = Now(); Now() - start < 10; usleep(100000))
            if (XdoTool("getwindowgeometry " + window + " | grep Geometry").find(size) != std::string::npos)
                return true;
        return false;
    }

    std::string dir;
    VirtualDisplay xvfb;
    pid_t intro = 0;
};

// How many of the pixels of a part of the image are the panel's background.
int PanelBlue(const RgbImage& image, int left, int right)
{
    int blue = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = left; x < right; x++) {
            const uint8_t* p = image.At(x, y);
            blue += (uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) == PanelBackground;
        }
    return blue;
}

TEST_F(PanelWindow, CtrlF2WidensTheWindowByThePanelAndGivesTheWidthBack)
{
    intro = StartProgram({INTRO_BINARY, "--seed", "1", "--trace", dir + "/run.trace"},
                         {"DISPLAY=" + xvfb.name, "SDL_AUDIODRIVER=dummy"}, dir + "/intro.log");
    std::string window = XdoTool("search --sync --name 'pEACH mINT'");
    ASSERT_FALSE(window.empty()) << "no window: " << ReadFile(dir + "/intro.log");
    XdoTool("windowmove --sync " + window + " 0 0");
    ASSERT_TRUE(WaitForSize(window, "1067x800"));
    // Keys sent to a window that has only just come up can lose their Ctrl (SDL takes
    // the keyboard's state afresh when the window gets the focus): wait for the
    // graphics stage to show first.
    RgbImage shown;
    for (double start = Now(); Now() - start < 10 && VioletPixels(shown, 1067) <= 1000; usleep(200000)) {
        ASSERT_EQ(RunCommand("DISPLAY=" + xvfb.name + " import -window " + window + " '" + dir + "/closed.png'"), 0);
        ReadPng(dir + "/closed.png", shown);
    }
    ASSERT_GT(VioletPixels(shown, 1067), 1000) << "the graphics stage did not show";

    Press(window, "ctrl+F2");
    ASSERT_TRUE(WaitForSize(window, "1600x800")) << "the window did not widen by the panel";
    PictureRect picture = FitPicture(1067, 800, true);
    // Until the panel shows beside the graphics stage, for the break below to end it.
    for (double start = Now(); Now() - start < 10; usleep(200000)) {
        ASSERT_EQ(RunCommand("DISPLAY=" + xvfb.name + " import -window " + window + " '" + dir + "/open.png'"), 0);
        if (ReadPng(dir + "/open.png", shown) && shown.width == 1600 && PanelBlue(shown, 1067, 1600) > 533 * 800 / 2 &&
            VioletPixels(shown, 1067) > 1000)
            break;
    }
    ASSERT_EQ(shown.width, 1600);
    EXPECT_GT(PanelBlue(shown, 1067, 1600), 533 * 800 / 2) << "no panel beside the picture";
    EXPECT_EQ(PanelBlue(shown, 0, picture.x + picture.width), 0) << "the panel reaches into the picture";

    Press(window, "ctrl+F2");
    EXPECT_TRUE(WaitForSize(window, "1067x800")) << "closing the panel did not give its width back";

    // Ctrl+Break ends the graphics stage (port 60h changes), then the intro with 255;
    // a space pressed every second meanwhile ends the window's DOS prompt after it.
    Press(window, "ctrl+Pause");
    int code = -1;
    double lastSpace = Now();
    for (double start = Now(); Now() - start < 20 && code < 0; usleep(100000)) {
        if (Now() - lastSpace > 1) {
            Press(window, "space");
            lastSpace = Now();
        }
        int status;
        if (waitpid(intro, &status, WNOHANG) == intro) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            intro = 0;
        }
    }
    ASSERT_EQ(code, 255) << ReadFile(dir + "/intro.log");
    // The PC saw Ctrl+Break and the spaces, nothing of Ctrl+F2.
    std::vector<uint32_t> makes;
    for (const TraceEvent& event : ReadTraceFile(dir + "/run.trace"))
        if (event.kind == TraceKind::Key && event.a == 1 && event.b != 0x39)
            makes.push_back(event.b);
    EXPECT_EQ(makes, (std::vector<uint32_t>{0x1D, 0x46}));
}

} // namespace
