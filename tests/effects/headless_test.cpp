// The graphics stage end to end: the headless program's screenshots during the
// effect show the logo, the dots and the scroller where they belong.
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include "effects/logo.h"
#include "tests/effects/effects_fixture.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

struct Shot {
    bool indexed = false;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_color> palette;
};

// Reads an open PNG file into `shot`; libpng reports a fault by a long jump here.
bool ReadPng(FILE* file, Shot& shot)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    shot.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
    shot.width = png_get_image_width(png, info);
    shot.height = png_get_image_height(png, info);
    if (shot.indexed) {
        png_colorp colors;
        int count = 0;
        png_get_PLTE(png, info, &colors, &count);
        shot.palette.assign(colors, colors + count);
        shot.pixels.resize(shot.width * shot.height);
        for (int y = 0; y < shot.height; ++y)
            png_read_row(png, shot.pixels.data() + y * shot.width, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Shot ReadShot(const std::string& path)
{
    Shot shot;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return shot;
    bool read = ReadPng(file, shot);
    fclose(file);
    return read ? shot : Shot{};
}

// Where each kind of pixel may be: the logo's own pixels where the logo is not
// background, ribbon greys in the dots' box, colour 201 in the scroller's rows.
void ExpectEffectPicture(const Shot& shot, const std::string& name)
{
    ASSERT_TRUE(shot.indexed) << name << " is not an 8-bit indexed PNG";
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    ASSERT_EQ(shot.palette.size(), 256u);
    EXPECT_EQ(shot.palette[ScrollerColor].green, 0) << name;
    EXPECT_GT(shot.palette[ScrollerColor].blue, 0) << name << ": the scroller colour is not black here";
    int dots = 0, glyphs = 0;
    for (uint16_t y = 0; y <= 199; ++y)
        for (uint16_t x = 0; x <= 319; ++x) {
            uint8_t pixel = shot.pixels[y * 320 + x];
            bool logo = InLogoRectangle(x, y) && LogoPixelAt(x, y) != 0;
            if (logo) {
                ASSERT_EQ(pixel, LogoPixelAt(x, y)) << name << " at " << x << "," << y;
            } else if (IsRibbonColor(pixel)) {
                ASSERT_TRUE(x >= 70 && x <= 230 && y <= 160 && pixel != 108) << name << " at " << x << "," << y;
                ++dots;
            } else if (pixel == ScrollerColor) {
                ASSERT_TRUE(x >= 58 && x <= 241 && y >= 163) << name << " at " << x << "," << y;
                ++glyphs;
            } else {
                ASSERT_EQ(pixel, 0) << name << " at " << x << "," << y;
            }
        }
    EXPECT_GT(dots, 500) << name;
    EXPECT_GT(glyphs, 150) << name;
}

TEST(GraphicsStageHeadless, ShotsShowLogoDotsAndScrollerAndTheRunEndsWithCodeZero)
{
    std::string dir = ScratchDir("graphics_stage");
    // The effect starts after the 1.28 s text fade; 4 s shows message 1, 7.5 s message 2.
    std::string command = std::string(INTRO_BINARY) + " --headless --seed 3 --key 9 --shot 4:" + dir +
                          "/first.png --shot 7.5:" + dir + "/second.png";
    ASSERT_EQ(RunCommand(command), 0);
    ExpectEffectPicture(ReadShot(dir + "/first.png"), "first.png");
    ExpectEffectPicture(ReadShot(dir + "/second.png"), "second.png");
}

}  // namespace
