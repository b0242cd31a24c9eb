// The window's pixels on a virtual X display are the headless shots, scaled: at
// several moments (the text fade, the graphics stage, the credits) a capture of the
// window must equal, pixel for pixel, the scaled --shot of one frame near that
// moment, taken by a headless run with the same seed and the window's key time.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "machine/vpc/vpc.h"
#include "native/window/window.h"
#include "tests/support/child_process.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"

namespace {

double WallNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void SleepUntil(double time)
{
    double left = time - WallNow();
    if (left > 0)
        usleep(static_cast<useconds_t>(left * 1e6));
}

// A capture of the window, and the seconds since the program started between which
// it was taken.
struct Capture {
    std::string path;
    double from, to;
    RgbImage image;
};

// How many pixels of the window differ from `shot` scaled into the window's 4:3
// picture with black around it; stops counting at `most`.
int Differences(const RgbImage& window, const RgbImage& shot, int most)
{
    PictureRect picture = FitPicture(window.width, window.height, true);
    int differences = 0;
    for (int y = 0; y < window.height && differences < most; y++)
        for (int x = 0; x < window.width && differences < most; x++) {
            static const uint8_t black[3] = {0, 0, 0};
            const uint8_t* expected = black;
            if (x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height)
                expected = shot.At((x - picture.x) * shot.width / picture.width,
                                   (y - picture.y) * shot.height / picture.height);
            const uint8_t* got = window.At(x, y);
            differences += got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2];
        }
    return differences;
}

} // namespace

TEST(WindowPixels, AreTheScaledHeadlessShotOfAFrameAtSeveralMoments)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!ToolFound(tool))
            GTEST_SKIP() << tool << " is not installed";
    std::string dir = ScratchDir("window-pixels");
    VirtualDisplay xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, dir + "/xvfb.log")) << "Xvfb did not start";
    std::string display = "DISPLAY=" + xvfb.name;
    double started = WallNow();
    pid_t intro = StartProgram({INTRO_BINARY, "--seed", "1", "--trace", dir + "/window.trace"},
                               {display, "SDL_AUDIODRIVER=dummy"}, dir + "/intro.log");
    std::string window;
    RunCapturing(display + " timeout 20 xdotool search --sync --name 'pEACH mINT'", window);
    window = window.substr(0, window.find('\n'));
    double opened = WallNow() - started; // the virtual clock starts before this
    if (window.empty()) {
        kill(intro, SIGKILL);
        StopProgram(intro);
        StopDisplay(xvfb);
        FAIL() << "no window: " << ReadFile(dir + "/intro.log");
    }

    // The text fade, the graphics stage twice, then a key and the credits twice.
    std::vector<Capture> captures;
    auto capture = [&](double at) {
        SleepUntil(started + at);
        Capture taken;
        taken.path = dir + "/window-" + std::to_string(captures.size()) + ".png";
        taken.from = WallNow() - started;
        RunCommand(display + " import -window " + window + " '" + taken.path + "'");
        taken.to = WallNow() - started;
        captures.push_back(taken);
    };
    capture(1.2);
    capture(4);
    capture(6.5);
    SleepUntil(started + 7.5);
    PressKeys(xvfb, window, "space");
    capture(10);
    capture(12.5);
    kill(intro, SIGTERM); // the trace is completed
    EXPECT_EQ(StopProgram(intro, 10), 143) << ReadFile(dir + "/intro.log");
    StopDisplay(xvfb);

    // The key's time on the window's virtual clock, for the headless run.
    std::string trace = ReadFile(dir + "/window.trace");
    size_t key = trace.find(" key make ");
    ASSERT_NE(key, std::string::npos) << "the key did not reach the PC";
    double keyAt = atoll(trace.c_str() + trace.rfind('\n', key) + 1) / 1e6;

    // Every frame whose time on the virtual clock the capture may have seen: the
    // clock started between the program's start and its window's, and may fall
    // behind the wall clock on a busy machine (a second is allowed).
    std::string command = std::string(INTRO_BINARY) + " --headless --seed 1 --key " + std::to_string(keyAt);
    std::vector<std::vector<std::string>> shots(captures.size());
    for (size_t i = 0; i < captures.size(); i++) {
        Nanoseconds from = static_cast<Nanoseconds>((captures[i].from - opened - 1.0) * 1e9);
        Nanoseconds to = static_cast<Nanoseconds>((captures[i].to + 0.1) * 1e9);
        for (int64_t frame = VgaFrameAt(from > 0 ? from : 0); VgaFrameStart(frame) <= to; frame++) {
            char shot[64];
            snprintf(shot, sizeof shot, "%.9f", VgaFrameStart(frame) / 1e9);
            std::string path = dir + "/shot-" + std::to_string(frame) + ".png";
            command += " --shot " + std::string(shot) + ":" + path;
            shots[i].push_back(path);
        }
    }
    ASSERT_EQ(RunCommand(command + " > '" + dir + "/headless.log' 2>&1"), 0) << ReadFile(dir + "/headless.log");

    for (size_t i = 0; i < captures.size(); i++) {
        SCOPED_TRACE("capture " + std::to_string(i) + " at " + std::to_string(captures[i].from) + " s");
        Capture& taken = captures[i];
        ASSERT_TRUE(ReadPng(taken.path, taken.image));
        ASSERT_EQ(taken.image.width, 1067);
        ASSERT_EQ(taken.image.height, 800);
        int fewest = taken.image.width * taken.image.height;
        std::string closest;
        for (const std::string& path : shots[i]) {
            RgbImage shot;
            ASSERT_TRUE(ReadPng(path, shot)) << path;
            int differences = Differences(taken.image, shot, fewest);
            if (differences < fewest)
                fewest = differences, closest = path;
            if (differences == 0)
                break;
        }
        EXPECT_EQ(fewest, 0) << "no frame matches; the closest is " << closest;
    }
}
