// The window's picture drawn only where it changed: through a whole run of the intro
// (the prompt, the text fade, the graphics stage with its colour pulse, the credits'
// colour ramp and the cursor), what the drawn rectangles bring to the display must be,
// pixel for pixel, the screen of the moment scaled from scratch.
#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <vector>
#include "machine/vpc/picture.h"
#include "native/window/window.h"
#include "session/session.h"

namespace {

struct Layout {
    const char* name;
    int width, height; // of the target; 0: the screen's own size, as the GPU's texture
    bool integer;
    int redShift, greenShift, blueShift;
    uint32_t opaque;
};

const Layout Layouts[] = {
    {"1067x800 in 1280x1024, XRGB", 1280, 1024, true, 16, 8, 0, 0},  // 3 or 4 columns a pixel, 2 text
    {"1280x960 in 1280x1024, ABGR", 1280, 1024, false, 0, 8, 16, 0xFF000000}, // 4 and 2 exactly
    {"400x300, smaller than text", 400, 300, false, 16, 8, 0, 0}, // text columns left out
    {"the screen's own size", 0, 0, true, 16, 8, 0, 0},
};

// What a display shows: the pixels of the drawn rectangles, taken after each draw.
struct Display {
    Layout layout;
    std::vector<uint32_t> drawn, shown;
    int width = 0, height = 0;
    int64_t frames = 0;
    std::string fault; // the first difference from the screen scaled afresh
};

uint32_t InLayout(uint32_t rgb, const Layout& layout)
{
    return (rgb >> 16 & 0xFF) << layout.redShift | (rgb >> 8 & 0xFF) << layout.greenShift |
           (rgb & 0xFF) << layout.blueShift | layout.opaque;
}

// The screen scaled by nearest neighbour into the 4:3 rectangle, black around it.
void CompareWithScreen(Display& display, const PictureRect& picture)
{
    static uint32_t screen[640 * 400];
    int width, height;
    VpcRenderScreen(screen, width, height);
    for (int y = 0; y < display.height && display.fault.empty(); y++)
        for (int x = 0; x < display.width; x++) {
            bool inside = x >= picture.x && x < picture.x + picture.width && y >= picture.y &&
                          y < picture.y + picture.height;
            uint32_t expected = display.layout.opaque;
            if (inside)
                expected = InLayout(screen[(y - picture.y) * height / picture.height * width +
                                           (x - picture.x) * width / picture.width],
                                    display.layout);
            if (display.shown[y * display.width + x] != expected) {
                display.fault = "frame " + std::to_string(VgaFrameAt(VpcNow())) + " (" +
                                std::to_string(VpcNow() / NsPerMs) + " ms), mode " +
                                std::to_string(VpcVideoMode()) + ": pixel " + std::to_string(x) + "," +
                                std::to_string(y) + " differs";
                break;
            }
        }
}

// What the test's display shows, as the window keeps it.
PictureCache Shown;

void DrawFrame(Display& display)
{
    if (!display.fault.empty())
        return;
    const Layout& layout = display.layout;
    int width = layout.width, height = layout.height;
    if (width == 0)
        PictureSourceSize(width, height);
    if (width != display.width || height != display.height) {
        display.width = width;
        display.height = height;
        display.drawn.assign(static_cast<size_t>(width) * height, 0x12345678);
        display.shown.assign(display.drawn.size(), 0x12345678);
    }
    PictureRect picture = layout.width ? FitPicture(width, height, layout.integer) : PictureRect{0, 0, width, height};
    PixelTarget target = {reinterpret_cast<uint8_t*>(display.drawn.data()), width * 4, width, height, picture,
                          layout.redShift, layout.greenShift, layout.blueShift, layout.opaque};
    static DrawnRect rects[MostDrawnRects];
    int count = PictureDraw(Shown, target, rects);
    for (int i = 0; i < count; i++)
        for (int y = rects[i].y; y < rects[i].y + rects[i].height; y++)
            memcpy(&display.shown[y * width + rects[i].x], &display.drawn[y * width + rects[i].x],
                   rects[i].width * 4);
    // Every fourth frame is compared in full: a stale pixel stays stale.
    if (display.frames++ % 4 == 0)
        CompareWithScreen(display, picture);
}

TEST(WindowPicture, DrawsWhatChangedAndTheScreenIsAlwaysTheScaledOne)
{
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(layout.name);
        Display display;
        display.layout = layout;
        PictureForget(Shown);
        SessionSetup setup;
        setup.machine.startTickCount = 7;
        setup.machine.oplPresent = false; // the same pictures, sooner
        setup.keys = {{9 * NsPerSecond, {Key::Space, 0}}};
        SessionStart(setup);
        SessionOutput window;
        window.retrace = [&display](int64_t frame) {
            // A 60 Hz display takes six frames of seven.
            if (frame % 7 == 3)
                return;
            // The window loses its pixels, once in each mode: all is drawn again.
            if (frame == 40 || frame == 500 || frame == 1200) {
                std::fill(display.drawn.begin(), display.drawn.end(), 0x00C0FFEE);
                PictureForget(Shown);
            }
            DrawFrame(display);
        };
        SessionAddOutput(window);
        SessionResult result = SessionRun();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_GT(display.frames, 1200); // the whole run, to the credits' end
        EXPECT_EQ(display.fault, "");
    }
}

} // namespace
