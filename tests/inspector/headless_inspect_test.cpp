// The headless --inspect end to end: shots of the panel read back by its layout and
// held against the same run's trace and the same moments' plain shots. The stage
// named either side of each change the trace shows, the channels' notes, key-on and
// levels as the trace's register writes left them, the DAC grid as the plain shot's
// palette, and the picture beside the panel as the plain shot.
#include <gtest/gtest.h>
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "inspector/panel.h"
#include "machine/opl2_registers.h"
#include "machine/vga_registers.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"
#include "tests/support/trace_file.h"

namespace {

const std::string RunArguments = " --headless --seed 5 --key 20";
const int PanelLeft = 640; // where the panel begins in an inspected shot
const Nanoseconds Margin = 20 * NsPerMs; // more than a frame either side of a change

std::string Seconds(Nanoseconds time)
{
    char text[32];
    snprintf(text, sizeof text, "%.6f", time / 1e9);
    return text;
}

// The palette of an indexed PNG: the DAC as the plain shot saw it.
std::vector<png_color> ReadPalette(const std::string& path)
{
    std::vector<png_color> palette;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return palette;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_colorp colors;
        int count = 0;
        if (png_get_PLTE(png, info, &colors, &count))
            palette.assign(colors, colors + count);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return palette;
}

uint32_t PixelAt(const RgbImage& image, int x, int y)
{
    const uint8_t* p = image.At(x, y);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Whether the shot's panel shows `text` in `color` from text cell (column, row) on,
// compared dot for dot with the same characters drawn by the panel's own font.
::testing::AssertionResult ShowsText(const RgbImage& shot, int row, int column, const std::string& text,
                                     uint32_t color)
{
    uint32_t cell[8 * 8];
    for (size_t i = 0; i < text.size(); i++) {
        DrawPanelCharacter(static_cast<uint8_t>(text[i]), color, cell, 8, 0, 0);
        int x0 = PanelLeft + (column + static_cast<int>(i)) * 8, y0 = row * 8;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (PixelAt(shot, x0 + x, y0 + y) != cell[y * 8 + x])
                    return ::testing::AssertionFailure()
                           << "row " << row << " column " << column + i << " is not '" << text[i] << "' of \"" << text
                           << "\"";
    }
    return ::testing::AssertionSuccess();
}

// The note the pitch of (block, F-number) sounds, worked out in floating point from
// the chip's frequency, as the panel names it: "C#4", "A4 ", or "---" for none (or
// one below C0 or above G9).
std::string ExpectedNote(int block, int fNumber)
{
    if (fNumber == 0)
        return "---";
    double hertz = fNumber * 49716.0 / (1 << (20 - block));
    int note = static_cast<int>(lround(69 + 12 * log2(hertz / 440)));
    if (note < 12 || note > 127)
        return "---";
    static const char* const Names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string name = std::string(Names[note % 12]) + std::to_string(note / 12 - 1);
    return name.size() < 3 ? name + " " : name;
}

// The chip's registers as the trace's writes left them at `time`.
std::vector<uint8_t> RegistersAt(const std::vector<TraceEvent>& trace, Nanoseconds time)
{
    std::vector<uint8_t> registers(256, 0);
    uint8_t index = 0;
    for (const TraceEvent& event : trace) {
        if (event.time > time)
            break;
        if (event.kind == TraceKind::Out && event.a == OplIndexPort)
            index = static_cast<uint8_t>(event.b);
        else if (event.kind == TraceKind::Out && event.a == OplDataPort)
            registers[index] = static_cast<uint8_t>(event.b);
    }
    return registers;
}

// Where the run's stages change, as its trace shows them.
struct Changes {
    Nanoseconds graphics;    // the mode set to 13h
    Nanoseconds key;         // the key that ends the effect
    Nanoseconds closingFade; // the first DAC write after the key that is not the pulse's entry
    Nanoseconds credits;     // the mode set to 03h after the graphics
};

Changes FindChanges(const std::vector<TraceEvent>& trace)
{
    Changes changes = {FirstTime(trace, TraceKind::Mode, GraphicsMode), -1, -1, -1};
    for (const TraceEvent& event : trace) {
        if (event.time <= changes.graphics)
            continue;
        if (changes.key < 0 && event.kind == TraceKind::Key)
            changes.key = event.time;
        else if (changes.key >= 0 && changes.closingFade < 0 && event.kind == TraceKind::Out &&
                 event.a == DacWriteIndexPort && event.b != 201)
            changes.closingFade = event.time;
        else if (changes.credits < 0 && event.kind == TraceKind::Mode && event.a == TextMode)
            changes.credits = event.time;
    }
    return changes;
}

// A moment of the run, the stage the panel must name then, and whether a plain shot
// of it is taken too (mode 13h's, whose palette is the DAC).
struct Moment {
    Nanoseconds time;
    const char* stage;
    bool plain;
};

// One run with its trace, then the same run with --inspect and shots at moments
// found in the trace, and once more with plain shots at those that are in mode 13h:
// once a process, in a folder named after the first test that needs them (ctest runs
// each test in a process of its own, side by side).
class HeadlessInspect : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (dir.empty())
            Prepare(ScratchDir(std::string("headless-inspect-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_FALSE(dir.empty()) << "the runs the tests read failed";
    }
    static void Prepare(const std::string& folder)
    {
        std::string tracePath = folder + "/run.trace";
        ASSERT_EQ(RunCommand(std::string(INTRO_BINARY) + RunArguments + " --trace " + tracePath), 0);
        trace = ReadTraceFile(tracePath);
        changes = FindChanges(trace);
        ASSERT_TRUE(changes.graphics > 0 && changes.key > changes.graphics && changes.closingFade > changes.key &&
                    changes.credits > changes.closingFade);
        moments = {{changes.graphics - Margin, "text fade", false},  {changes.graphics + Margin, "graphics", true},
                   {changes.key - Margin, "graphics", true},         {changes.key + Margin, "wipe", true},
                   {changes.closingFade - Margin, "wipe", true},     {changes.closingFade + Margin, "closing fade", true},
                   {changes.credits - Margin, "closing fade", true}, {changes.credits + Margin, "credits", false},
                   {PulseMoment(), "graphics", true},                {changes.closingFade + 300 * NsPerMs, "closing fade", true}};
        std::string plain = std::string(INTRO_BINARY) + RunArguments, inspected = plain + " --inspect";
        for (size_t i = 0; i < moments.size(); i++) {
            inspected += " --shot " + Seconds(moments[i].time) + ":" + folder + "/inspected" + std::to_string(i) + ".png";
            if (moments[i].plain)
                plain += " --shot " + Seconds(moments[i].time) + ":" + folder + "/plain" + std::to_string(i) + ".png";
        }
        ASSERT_EQ(RunCommand(inspected), 0);
        ASSERT_EQ(RunCommand(plain), 0);
        dir = folder;
    }
    // A moment when the scroller's colour, entry 201, is half way through a change:
    // just after a write of it whose red is neither its first nor zero.
    static Nanoseconds PulseMoment()
    {
        int first = -1;
        for (size_t i = 0; i + 1 < trace.size(); i++) {
            const TraceEvent& event = trace[i];
            if (event.time <= changes.graphics || event.kind != TraceKind::Out || event.a != DacWriteIndexPort ||
                event.b != 201)
                continue;
            int red = static_cast<int>(trace[i + 1].b);
            if (first < 0)
                first = red;
            else if (red != first && red > 0 && red < 63)
                return event.time + NsPerMs;
        }
        return -1;
    }
    static std::string ShotPath(const char* kind, size_t i) { return dir + "/" + kind + std::to_string(i) + ".png"; }

    static std::string dir;
    static std::vector<TraceEvent> trace;
    static Changes changes;
    static std::vector<Moment> moments;
};

std::string HeadlessInspect::dir;
std::vector<TraceEvent> HeadlessInspect::trace;
Changes HeadlessInspect::changes;
std::vector<Moment> HeadlessInspect::moments;

TEST_F(HeadlessInspect, NamesTheStageTheTraceShowsEitherSideOfEachChange)
{
    for (size_t i = 0; i < moments.size(); i++) {
        RgbImage shot;
        ASSERT_TRUE(ReadPng(ShotPath("inspected", i), shot)) << i;
        ASSERT_EQ(shot.width, 960);
        ASSERT_EQ(shot.height, 400);
        std::string stage = moments[i].stage;
        // The name, then blanks up to the time.
        EXPECT_TRUE(ShowsText(shot, StageRow, 6, stage + std::string(23 - stage.size(), ' '), PanelHeading))
            << "at " << Seconds(moments[i].time) << " s, expected " << stage;
    }
}

TEST_F(HeadlessInspect, ShowsEachChannelsNoteKeyAndLevelsAsTheTracesRegisterWrites)
{
    for (size_t i = 0; i < moments.size(); i++) {
        RgbImage shot;
        ASSERT_TRUE(ReadPng(ShotPath("inspected", i), shot));
        std::vector<uint8_t> registers = RegistersAt(trace, moments[i].time);
        for (int c = 0; c < 9; c++) {
            uint8_t keyBlock = registers[KeyBlockRegisters + c];
            int fNumber = (keyBlock & 3) << 8 | registers[FNumberLowRegisters + c];
            bool keyOn = keyBlock & KeyOnBit;
            int row = FirstChannelRow + c;
            std::string at = "at " + Seconds(moments[i].time) + " s, channel " + std::to_string(c + 1);
            EXPECT_TRUE(ShowsText(shot, row, NoteColumn, ExpectedNote((keyBlock >> 2) & 7, fNumber), PanelValue)) << at;
            EXPECT_TRUE(ShowsText(shot, row, KeyColumn, keyOn ? " ON" : "  -", keyOn ? PanelKeyOn : PanelLabel)) << at;
            for (int op = 0; op < 2; op++) {
                int attenuation = registers[LevelRegisters + OperatorOffset[c] + op * SecondOperator] & AttenuationBits;
                int y = row * 8 + 1 + LevelBarHeight / 2, length = 0;
                while (length < LevelBarWidth && PixelAt(shot, PanelLeft + LevelBarX[op] + length, y) == PanelBar)
                    length++;
                EXPECT_EQ(length, LevelBarWidth - attenuation) << at << " operator " << op + 1;
            }
        }
    }
}

TEST_F(HeadlessInspect, DacGridCellIsTheSameMomentsPaletteEntryAndThePictureIsThePlainShot)
{
    int compared = 0;
    for (size_t i = 0; i < moments.size(); i++) {
        if (!moments[i].plain)
            continue;
        RgbImage shot, plain;
        ASSERT_TRUE(ReadPng(ShotPath("inspected", i), shot));
        ASSERT_TRUE(ReadPng(ShotPath("plain", i), plain));
        std::vector<png_color> palette = ReadPalette(ShotPath("plain", i));
        ASSERT_EQ(palette.size(), 256u);
        for (int index = 0; index < 256; index++) {
            PanelRect cell = DacCellRect(index);
            uint32_t expected = uint32_t(palette[index].red) << 16 | uint32_t(palette[index].green) << 8 |
                                palette[index].blue;
            for (int corner = 0; corner < 4; corner++) {
                int x = cell.x + (corner & 1) * (cell.width - 1), y = cell.y + (corner >> 1) * (cell.height - 1);
                ASSERT_EQ(PixelAt(shot, PanelLeft + x, y), expected)
                    << "at " << Seconds(moments[i].time) << " s, cell " << index;
            }
        }
        for (int y = 0; y < 400; y++)
            for (int x = 0; x < 640; x++)
                ASSERT_EQ(PixelAt(shot, x, y), PixelAt(plain, x / 2, y / 2)) << "picture at " << x << "," << y;
        compared++;
    }
    EXPECT_EQ(compared, 8);
}

} // namespace
