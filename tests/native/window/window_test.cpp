// The window: where the 4:3 picture goes in any window size, and the window itself on
// a virtual X display: title, class and icon, screenshot key and its note in the title,
// letterbox, and the clock while hidden.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "native/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"

TEST(FitPicture, FillsTheWindowAt4To3WithBlackBarsAndWholeLinesPerScanLine)
{
    struct Case {
        int width, height;
        bool integer;
        PictureRect expected;
    };
    const Case cases[] = {
        {1067, 800, true, {0, 0, 1067, 800}},      // two lines per scan line, exactly
        {1280, 1024, true, {106, 112, 1067, 800}}, // room for 2.56: two
        {1200, 500, true, {333, 50, 533, 400}},    // wide: bars left and right
        {600, 1000, true, {33, 300, 533, 400}},    // tall: bars above and below
        {1920, 1440, true, {160, 120, 1600, 1200}}, // three
        {400, 300, true, {0, 0, 400, 300}},        // less than one: fits instead
        {500, 600, true, {0, 112, 500, 375}},
        {1280, 1024, false, {0, 32, 1280, 960}},
        {1920, 1080, false, {240, 0, 1440, 1080}},
        {1001, 1001, false, {0, 125, 1001, 751}},
    };
    for (const Case& c : cases) {
        PictureRect got = FitPicture(c.width, c.height, c.integer);
        EXPECT_TRUE(got.x == c.expected.x && got.y == c.expected.y && got.width == c.expected.width &&
                    got.height == c.expected.height)
            << c.width << "x" << c.height << (c.integer ? " integer" : " fit") << ": got " << got.width << "x"
            << got.height << " at " << got.x << "," << got.y;
    }
}

namespace {

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void SleepFor(double seconds) { usleep(static_cast<useconds_t>(seconds * 1e6)); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!ToolFound(tool))
                GTEST_SKIP() << tool << " is not installed";
        // A folder for each test: ctest runs them side by side, and a test's screenshots
        // land in its folder.
        dir = ScratchDir(std::string("window-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(StartDisplay(xvfb, dir + "/xvfb.log")) << "Xvfb did not start";
        display = xvfb.name;
    }
    void TearDown() override
    {
        if (intro > 0)
            kill(intro, SIGKILL), StopProgram(intro);
        StopDisplay(xvfb);
    }
    std::string XdoTool(const std::string& arguments) { return ::XdoTool(xvfb, arguments); }
    void PressKey(const std::string& window, const std::string& keys) { PressKeys(xvfb, window, keys); }
    // Waits up to ten seconds for a file to appear under its final name, which it takes
    // only once it is whole.
    bool WaitForFile(const std::string& path)
    {
        for (int i = 0; i < 200 && access(path.c_str(), F_OK) != 0; i++)
            SleepFor(0.05);
        return access(path.c_str(), F_OK) == 0;
    }
    // Waits up to ten seconds for the window to show the graphics stage. Keys sent to a
    // window that has only just come up can lose their Ctrl (SDL takes the keyboard's
    // state afresh when the window gets the focus).
    bool WaitForGraphics(const std::string& window)
    {
        RgbImage shown;
        for (int i = 0; i < 50 && VioletPixels(shown, shown.width) <= 1000; i++) {
            SleepFor(0.2);
            RunCommand("DISPLAY=" + display + " import -window " + window + " '" + dir + "/shown.png'");
            ReadPng(dir + "/shown.png", shown);
        }
        return VioletPixels(shown, shown.width) > 1000;
    }
    // Ctrl+F5 until a screenshot of the graphics stage is saved, from screenshot
    // `number` on. A key sent to the window is now and then lost altogether (neither
    // the window nor the PC sees it): one that saves nothing in three seconds is sent
    // again. Returns the screenshot's number, or 0.
    int SaveGraphicsScreenshot(const std::string& window, int number, RgbImage& shot)
    {
        for (int attempt = 0; attempt < 10 && number < 20; attempt++) {
            PressKey(window, "ctrl+F5");
            for (int i = 0; i < 60 && access(ShotPath(number).c_str(), F_OK) != 0; i++)
                SleepFor(0.05);
            if (access(ShotPath(number).c_str(), F_OK) != 0)
                continue;
            if (ReadPng(ShotPath(number), shot) && shot.indexed && shot.width == 320 && shot.height == 200)
                return number;
            number++;
            SleepFor(0.3);
        }
        return 0;
    }
    std::string ShotPath(int number)
    {
        char name[32];
        snprintf(name, sizeof name, "/peachmint_%03d.png", number);
        return dir + name;
    }
    // Waits up to ten seconds for the window's title to hold `text`, or, with `plain`,
    // to be the window's name alone.
    bool WaitForTitle(const std::string& window, const std::string& text, bool plain = false)
    {
        for (int i = 0; i < 100; i++) {
            std::string title = XdoTool("getwindowname " + window);
            if (plain ? title == "pEACH mINT" : title.find(text) != std::string::npos)
                return true;
            SleepFor(0.1);
        }
        return false;
    }

    std::string dir, display;
    VirtualDisplay xvfb;
    pid_t intro = 0;
};

// Grey pixels of a mode-13h shot: the ribbons' dots (the logo and scroller are violet).
int GreyPixels(const RgbImage& shot)
{
    int grey = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            const uint8_t* p = shot.At(x, y);
            grey += p[0] > 0 && p[0] == p[1] && p[1] == p[2];
        }
    return grey;
}

} // namespace

TEST_F(WindowTest, ShowsTheIntroAt4To3AndKeepsTimeWhileHidden)
{
    // Started in this test's folder, where its screenshots land.
    intro = StartProgram({"env", "-C", dir, INTRO_BINARY, "--seed", "1", "--trace", dir + "/run.trace"},
                  {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, dir + "/intro.log");
    std::string window = XdoTool("search --sync --name 'pEACH mINT'");
    ASSERT_FALSE(window.empty()) << "no window: " << ReadFile(dir + "/intro.log");
    EXPECT_EQ(XdoTool("getwindowname " + window), "pEACH mINT");
    EXPECT_NE(XdoTool("getwindowgeometry " + window + " | grep Geometry").find("1067x800"), std::string::npos)
        << "the window is not the largest picture of whole lines per scan line that fits the desktop";

    // Two screenshots during the graphics stage, the second after the first's keys.
    ASSERT_TRUE(WaitForGraphics(window)) << "the graphics stage did not show: " << ReadFile(dir + "/intro.log");
    RgbImage first, second;
    int number = SaveGraphicsScreenshot(window, 1, first);
    ASSERT_GT(number, 0) << "no screenshot of the graphics stage: " << ReadFile(dir + "/intro.log");
    EXPECT_TRUE(WaitForTitle(window, "saved " + ShotPath(number).substr(dir.size() + 1)))
        << "the title does not name the file saved";
    SleepFor(0.8);
    number = SaveGraphicsScreenshot(window, number + 1, second);
    ASSERT_GT(number, 0) << "the second screenshot is not of the graphics stage: " << ReadFile(dir + "/intro.log");
    EXPECT_GT(GreyPixels(second), 200) << "the screenshot key ended the graphics stage";

    // Letterboxed in a wide window: everything drawn lies inside the 4:3 picture.
    XdoTool("windowmove --sync " + window + " 0 0"); // all of it on the screen for the capture
    XdoTool("windowsize --sync " + window + " 1200 500");
    SleepFor(0.3);
    ASSERT_EQ(RunCommand("DISPLAY=" + display + " import -window " + window + " '" + dir + "/window.png'"), 0);
    RgbImage shown;
    ASSERT_TRUE(ReadPng(dir + "/window.png", shown));
    ASSERT_EQ(shown.width, 1200);
    ASSERT_EQ(shown.height, 500);
    PictureRect picture = FitPicture(1200, 500, true);
    int left = shown.width, right = -1, top = shown.height, bottom = -1;
    for (int y = 0; y < shown.height; y++)
        for (int x = 0; x < shown.width; x++) {
            const uint8_t* p = shown.At(x, y);
            if (p[0] > 8 || p[1] > 8 || p[2] > 8)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
        }
    auto across = [&](int pixels) { return picture.x + pixels * picture.width / 320; };
    auto down = [&](int pixels) { return picture.y + pixels * picture.height / 200; };
    // Drawing spans x 58-249 and y 0-200 of 320x200; the logo's letters alone reach
    // from x 80 to 228 and from y 50 to 120.
    EXPECT_GE(left, across(58) - 2);
    EXPECT_LE(right, across(250) + 2);
    EXPECT_GE(top, picture.y);
    EXPECT_LE(bottom, picture.y + picture.height);
    EXPECT_LE(left, across(80));
    EXPECT_GE(right, across(228));
    EXPECT_LE(top, down(50));
    EXPECT_GE(bottom, down(120));

    // A screenshot that cannot be saved says why in the title, which then shows the
    // window's name again.
    ASSERT_EQ(RunCommand("cd '" + dir + "' && touch $(seq -f peachmint_%03g.png " + std::to_string(number + 1) +
                         " 999)"),
              0);
    PressKey(window, "ctrl+F5");
    EXPECT_TRUE(WaitForTitle(window, "not saved: No free screenshot name left in '.'."));
    EXPECT_TRUE(WaitForTitle(window, "", true)) << "the title kept its note";

    // A key pressed while the window is hidden is pressed then on the virtual clock too:
    // as far from the Ctrl+Break pressed once it is shown again as on the wall clock. A
    // window that stopped its clock, or its events, while hidden would put the two
    // together; a busy machine can only delay either key, so the bound is one-sided.
    XdoTool("windowunmap --sync " + window);
    SleepFor(0.5);
    double hiddenKeyAt = Now();
    PressKey(window, "space");
    SleepFor(2);
    XdoTool("windowmap --sync " + window);
    double shownKeyAt = Now();
    PressKey(window, "ctrl+Pause");
    int code = -1;
    for (int i = 0; i < 30 && code < 0; i++) {
        int status;
        if (waitpid(intro, &status, WNOHANG) == intro) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            intro = 0;
            break;
        }
        PressKey(window, "space");
        SleepFor(0.5);
    }
    EXPECT_EQ(code, 255) << "Ctrl+Break ends the intro with 255: " << ReadFile(dir + "/intro.log");
    std::string trace = ReadFile(dir + "/run.trace");
    size_t space = trace.find(" key make ");
    ASSERT_NE(space, std::string::npos);
    EXPECT_EQ(trace.substr(space, 13), " key make 39\n") << "a key before the space reached the PC";
    size_t ctrl = trace.find(" key make 1d\n", space);
    ASSERT_NE(ctrl, std::string::npos) << "Ctrl+Break did not reach the PC";
    auto timeOf = [&](size_t at) { return atoll(trace.c_str() + trace.rfind('\n', at) + 1) / 1e6; };
    EXPECT_GT(timeOf(ctrl) - timeOf(space), shownKeyAt - hiddenKeyAt - 1)
        << "the virtual clock stood still while the window was hidden";
}

// Desktops find the window's entry and icon by its WM_CLASS, which must be the one the
// desktop entry names, and the icon in the title bar is the program's own.
TEST_F(WindowTest, CarriesTheDesktopEntrysClassAndTheProgramsIcon)
{
    if (!ToolFound("xprop"))
        GTEST_SKIP() << "xprop is not installed";
    intro = StartProgram({INTRO_BINARY, "--seed", "1"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"},
                         dir + "/intro.log");
    std::string window = XdoTool("search --sync --name 'pEACH mINT'");
    ASSERT_FALSE(window.empty()) << "no window: " << ReadFile(dir + "/intro.log");

    std::string entry = ReadFile(std::string(SOURCE_DIR) + "/dist/linux/peach-mint.desktop");
    size_t at = entry.find("StartupWMClass=");
    ASSERT_NE(at, std::string::npos) << "the desktop entry names no window class";
    std::string wmClass = entry.substr(at + 15, entry.find('\n', at) - at - 15);
    EXPECT_EQ(CommandOutput("DISPLAY=" + display + " xprop -id " + window + " WM_CLASS"),
              "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"\n");

    // _NET_WM_ICON: width, height, then one ARGB word a pixel.
    std::string icon = CommandOutput("DISPLAY=" + display + " xprop -id " + window +
                                     " -notype -f _NET_WM_ICON 32c _NET_WM_ICON");
    ASSERT_EQ(icon.rfind("_NET_WM_ICON = 64, 64, ", 0), 0u) << icon.substr(0, 200);
    std::vector<uint32_t> words;
    for (const char* p = icon.c_str() + icon.find('=') + 1; *p;) {
        char* end;
        unsigned long word = strtoul(p, &end, 10);
        if (end == p)
            break;
        words.push_back(static_cast<uint32_t>(word));
        p = end + strspn(end, ", \n");
    }
    ASSERT_EQ(words.size(), 2u + WindowIconSize * WindowIconSize);
    int opaque = 0, differing = 0;
    for (int i = 0; i < WindowIconSize * WindowIconSize; i++) {
        const uint8_t* rgba = WindowIconPixels + i * 4;
        uint32_t argb = uint32_t(rgba[3]) << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2];
        differing += words[2 + i] != argb;
        opaque += rgba[3] == 255;
    }
    EXPECT_EQ(differing, 0) << "the window's icon is not the program's";
    EXPECT_GT(opaque, 2000) << "the compiled-in icon is mostly empty";
}
