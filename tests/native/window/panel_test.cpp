// The inspector's panel in the window: where the picture and the panel go for a table
// of window sizes, the picture's size kept when the panel widens the window, what the
// pointer is over, and the panel drawn into the window's pixels where it changed.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "inspector/panel.h"
#include "native/window/panel.h"
#include "native/window/window.h"

namespace {

std::string Describe(const PictureRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

TEST(FitPictureAndPanel, PutsThePanelBesideThePictureAtItsHeightAndHalfItsWidth)
{
    struct Case {
        int width, height;
        bool integer;
        PictureRect picture, panel;
    };
    const Case cases[] = {
        {1600, 800, true, {0, 0, 1067, 800}, {1067, 0, 533, 800}},      // two lines per scan line, exactly
        {1920, 1080, true, {160, 140, 1067, 800}, {1227, 140, 533, 800}}, // room for 2.7: two
        {1000, 800, true, {100, 200, 533, 400}, {633, 200, 267, 400}},   // narrow: one, bars above and below
        {2400, 800, true, {400, 0, 1067, 800}, {1467, 0, 533, 800}},     // wide: bars left and right
        {700, 300, true, {50, 0, 400, 300}, {450, 0, 200, 300}},         // less than one: fits instead
        {1920, 1080, false, {0, 60, 1280, 960}, {1280, 60, 640, 960}},
        {1001, 1001, false, {0, 250, 667, 500}, {667, 250, 333, 500}},
    };
    for (const Case& c : cases) {
        PictureRect picture, panel;
        FitPictureAndPanel(c.width, c.height, c.integer, picture, panel);
        std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.integer ? " integer" : " fit");
        EXPECT_EQ(Describe(picture), Describe(c.picture)) << at;
        EXPECT_EQ(Describe(panel), Describe(c.panel)) << at;
    }
}

// Opening the panel widens the window by the panel's width: the picture then keeps
// its size, and so its whole pixels per scan line.
TEST(FitPictureAndPanel, KeepsThePictureWhenTheWindowWidensByHalfIt)
{
    const int sizes[][2] = {{640, 480}, {1067, 800}, {1600, 1200}, {800, 600}, {1280, 1024}, {533, 400}};
    for (const auto& size : sizes)
        for (bool integer : {true, false}) {
            PictureRect alone = FitPicture(size[0], size[1], integer), picture, panel;
            FitPictureAndPanel(size[0] + PanelWidthBeside(alone), size[1], integer, picture, panel);
            EXPECT_EQ(picture.width, alone.width) << size[0] << "x" << size[1] << " integer " << integer;
            EXPECT_EQ(picture.height, alone.height) << size[0] << "x" << size[1] << " integer " << integer;
        }
}

TEST(PlacePointer, FindsThePicturesPixelOrThePanelsDotUnderIt)
{
    const PictureRect picture = {100, 0, 1067, 800}, panel = {1167, 0, 533, 800};
    struct Case {
        int x, y, sourceWidth, sourceHeight;
        bool withPanel;
        PointerPlace expected;
    };
    const Case cases[] = {
        {100, 0, 320, 200, true, {PointerOver::Picture, 0, 0}},
        {1166, 799, 320, 200, true, {PointerOver::Picture, 319, 199}},
        {634, 400, 640, 400, true, {PointerOver::Picture, 320, 200}}, // the first output column of 320
        {1167, 0, 320, 200, true, {PointerOver::Panel, 0, 0}},
        {1699, 799, 320, 200, true, {PointerOver::Panel, 319, 399}},
        {1167, 0, 320, 200, false, {PointerOver::Nothing, 0, 0}},
        {99, 10, 320, 200, true, {PointerOver::Nothing, 0, 0}},
        {1700, 10, 320, 200, true, {PointerOver::Nothing, 0, 0}},
    };
    for (const Case& c : cases) {
        PointerPlace got = PlacePointer(c.x, c.y, picture, c.withPanel ? &panel : nullptr, c.sourceWidth,
                                        c.sourceHeight);
        EXPECT_TRUE(got.over == c.expected.over && got.x == c.expected.x && got.y == c.expected.y)
            << c.x << "," << c.y << ": over " << static_cast<int>(got.over) << " at " << got.x << "," << got.y;
    }
}

// The window's pixels as 0xAARRGGBB with no alpha, as an X11 window has them.
struct Target {
    int width, height;
    std::vector<uint32_t> pixels;
    PixelTarget Pixels() { return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height, {}, 16, 8, 0, 0}; }
};

TEST(DrawPanelInto, ScalesThePanelAndThenDrawsOnlyTheRowsThatChanged)
{
    static uint32_t panel[PanelWidth * PanelHeight];
    for (int i = 0; i < PanelWidth * PanelHeight; i++)
        panel[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    Target target = {700, 900, std::vector<uint32_t>(700 * 900, 0)};
    const PictureRect place = {60, 50, 640, 800}; // every panel dot 2 x 2
    DrawnRect drawn[16];
    PanelForget();
    ASSERT_EQ(DrawPanelInto(panel, target.Pixels(), place, drawn, 16), 1);
    EXPECT_TRUE(drawn[0].x == 60 && drawn[0].y == 50 && drawn[0].width == 640 && drawn[0].height == 800);
    for (int y = 0; y < 800; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_EQ(target.pixels[(50 + y) * 700 + 60 + x], panel[y / 2 * PanelWidth + x / 2]) << x << "," << y;
    EXPECT_EQ(DrawPanelInto(panel, target.Pixels(), place, drawn, 16), 0);

    panel[7 * PanelWidth + 3] ^= 0xFFFFFF;
    panel[8 * PanelWidth + 100] ^= 0xFFFFFF;
    panel[300 * PanelWidth] ^= 0xFFFFFF;
    ASSERT_EQ(DrawPanelInto(panel, target.Pixels(), place, drawn, 16), 2);
    EXPECT_TRUE(drawn[0].y == 50 + 14 && drawn[0].height == 4) << drawn[0].y << " " << drawn[0].height;
    EXPECT_TRUE(drawn[1].y == 50 + 600 && drawn[1].height == 2) << drawn[1].y << " " << drawn[1].height;
    EXPECT_EQ(target.pixels[(50 + 15) * 700 + 60 + 7], panel[7 * PanelWidth + 3]);
    EXPECT_EQ(target.pixels[(50 + 601) * 700 + 60 + 1], panel[300 * PanelWidth]);
    // Outside the panel's place nothing was touched.
    EXPECT_EQ(target.pixels[49 * 700 + 60], 0u);
    EXPECT_EQ(target.pixels[50 * 700 + 59], 0u);
}

} // namespace
