// The inspector's parts: the notes it names from block and F-number, the stage and
// events it follows from the trace, and where the pointer's index is found and shown.
#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>
#include "inspector/chip_view.h"
#include "inspector/panel.h"
#include "inspector/run_log.h"
#include "machine/vga_registers.h"

namespace {

// Every pitch the chip can be set to, against the nearest note worked out in
// floating point from its frequency.
TEST(NoteOf, IsTheNearestEqualTemperedNoteOfEveryBlockAndFNumber)
{
    // The loop covers F-numbers 1 to 1023 in each of the 8 blocks. F-number 0 is checked apart at
    // the end, since its zero frequency has no logarithm.
    for (int block = 0; block < 8; block++)
        for (int fNumber = 1; fNumber < 1024; fNumber++) {
            // For block 4 and F-number 577 this gives 577 * 49716 / 65536, about 437.7 Hz.
            double hertz = fNumber * 49716.0 / (1 << (20 - block));
            // 440 Hz is note 69 and each factor of two is 12 notes. The 437.7 Hz above gives 69 -
            // 0.09, which rounds to 69.
            int expected = static_cast<int>(lround(69 + 12 * log2(hertz / 440)));
            ASSERT_EQ(NoteOf(static_cast<uint8_t>(block), static_cast<uint16_t>(fNumber)), expected)
                << "block " << block << ", F-number " << fNumber;
        }
    // F-number 0 has no pitch, so NoteOf gives -1 whatever the block.
    EXPECT_EQ(NoteOf(4, 0), -1);
}

TEST(NoteName, IsLetterSharpAndOctaveInThreeCharacters)
{
    const struct {
        int note;
        const char* name;
    } cases[] = {{61, "C#4"}, {69, "A4 "}, {72, "C5 "}, {12, "C0 "}, {11, "---"}, {127, "G9 "}, {-1, "---"}, {128, "---"}};
    for (const auto& c : cases) {
        // Three characters and the terminator that EXPECT_STREQ needs.
        char name[4];
        NoteName(c.note, name);
        EXPECT_STREQ(name, c.name) << c.note;
    }
}

// A step of a run as the log sees it: a trace event, or a retrace (kind Tick here,
// with its time), and the stage and effect frames after it.
struct Step {
    TraceEvent event;
    // True sends the step to RunLogRetrace with event.time; false sends event to RunLogNote.
    bool retrace;
    // The stage and frame count that the log must hold after this step.
    Stage stage;
    int64_t effectFrames;
};

TraceEvent Event(Nanoseconds time, TraceKind kind, uint32_t a, uint32_t b = 0) { return {time, kind, a, b}; }
Step Note(TraceEvent event, Stage stage, int64_t frames = 0) { return {event, false, stage, frames}; }
// The Tick kind only carries the retrace's time; RunLogRetrace is given nothing but event.time.
Step Retrace(Nanoseconds time, Stage stage, int64_t frames) { return {{time, TraceKind::Tick, 0, 0}, true, stage, frames}; }

struct StageCase {
    const char* name;
    std::vector<Step> steps;
};

// Scan codes 0x39 and 0x1D come with a = 1 for a press; 0xB9 is 0x39 with the release bit 0x80.
// effectFrames counts the retraces through the one that moves the stage on: 1 and 2 in Graphics,
// then 3 at the retrace that brings Wipe.
const StageCase StageCases[] = {
    {"AKeyStillHeldWhenTheGraphicsBeginDoesNotEndThem",
     {Note(Event(1, TraceKind::Key, 1, 0x39), Stage::TextFade), Note(Event(2, TraceKind::Mode, 0x13), Stage::Graphics),
      Retrace(3, Stage::Graphics, 1), Retrace(4, Stage::Graphics, 2),
      Note(Event(5, TraceKind::Key, 0, 0xB9), Stage::Graphics, 2), Retrace(6, Stage::Wipe, 3)}},
    {"ThePulseWrittenAfterTheRetraceThatEndsTheEffectIsNotTheClosingFade",
     {Note(Event(1, TraceKind::Mode, 0x13), Stage::Graphics), Note(Event(2, TraceKind::Key, 1, 0x39), Stage::Graphics),
      Retrace(3, Stage::Wipe, 1), Note(Event(3, TraceKind::Out, DacWriteIndexPort, 201), Stage::Wipe, 1),
      Retrace(4, Stage::Wipe, 1), Note(Event(5, TraceKind::Out, DacWriteIndexPort, 0), Stage::ClosingFade, 1),
      Note(Event(6, TraceKind::Mode, 0x03), Stage::Credits, 1), Note(Event(7, TraceKind::Exit, 0), Stage::Prompt, 1)}},
    {"TextModeSetDuringTheTextFadeIsNotTheCredits",
     {Note(Event(1, TraceKind::Mode, 0x03), Stage::TextFade), Retrace(2, Stage::TextFade, 0),
      Note(Event(3, TraceKind::Out, DacWriteIndexPort, 0), Stage::TextFade)}},
    {"CtrlBreakDuringTheGraphicsEndsAtThePrompt",
     {Note(Event(1, TraceKind::Mode, 0x13), Stage::Graphics), Note(Event(2, TraceKind::Key, 1, 0x1D), Stage::Graphics),
      Note(Event(2, TraceKind::Exit, 255), Stage::Prompt), Retrace(3, Stage::Prompt, 0)}},
};

class RunLogStages : public ::testing::TestWithParam<StageCase> {};

TEST_P(RunLogStages, FollowTheTrace)
{
    RunLog log;
    // RunLogStart comes before any note so that every case begins from the same stage and counts.
    RunLogStart(log);
    int i = 0;
    for (const Step& step : GetParam().steps) {
        if (step.retrace)
            RunLogRetrace(log, step.event.time);
        else
            RunLogNote(log, step.event);
        // Stages are compared by their names, so a failure prints a readable stage.
        EXPECT_STREQ(StageName(log.stage), StageName(step.stage)) << "after step " << i;
        EXPECT_EQ(log.effectFrames, step.effectFrames) << "after step " << i;
        i++;
    }
}

// Each case's name becomes its test's suffix, so the names must be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RunLogStages, ::testing::ValuesIn(StageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunLog, ListsTheLastModeVectorKeyAndExitEventsOldestFirst)
{
    RunLog log;
    RunLogStart(log);
    // Three rounds more than the log holds, so the oldest three are pushed out. Of the four kinds
    // noted in each round, only Vector is among the listed kinds.
    const int listed = LoggedEvents + 3;
    for (int i = 0; i < listed; i++) {
        RunLogNote(log, Event(10 * i, TraceKind::Vector, 0x1C, 1));
        RunLogNote(log, Event(10 * i + 1, TraceKind::Out, 0x388, 0x40));
        RunLogNote(log, Event(10 * i + 2, TraceKind::Tick, 0));
        RunLogNote(log, Event(10 * i + 3, TraceKind::Wait, 20000));
    }
    // The count stops at LoggedEvents, however many are noted.
    ASSERT_EQ(log.eventCount, LoggedEvents);
    for (int i = 0; i < LoggedEvents; i++)
        EXPECT_EQ(RunLogEvent(log, i).time, 10 * (listed - LoggedEvents + i)) << i;
}

TEST(DacGrid, EachCellsDotsGiveItsIndexAndTheGapsNone)
{
    for (int index = 0; index < 256; index++) {
        PanelRect cell = DacCellRect(index);
        // The cell's top-left and bottom-right pixels both map back to the index.
        EXPECT_EQ(DacIndexAt(cell.x, cell.y), index);
        EXPECT_EQ(DacIndexAt(cell.x + cell.width - 1, cell.y + cell.height - 1), index);
        // The pixel just right of each cell and the one just below it belong to no cell, so the
        // cells are separated by gaps.
        EXPECT_EQ(DacIndexAt(cell.x + cell.width, cell.y), -1) << index;
        EXPECT_EQ(DacIndexAt(cell.x, cell.y + cell.height), -1) << index;
    }
    // Left of the grid and on the swatch there is no index either.
    EXPECT_EQ(DacIndexAt(DacGridX - 1, DacGridY), -1);
    EXPECT_EQ(DacIndexAt(SwatchX, SwatchY), -1);
}

// The pointed entry reaches the pixels: its number and components as text, its
// colour in the swatch, its cell framed.
TEST(DrawPanel, ShowsThePointedEntrysNumberComponentsAndColour)
{
    // Static because of the model's size; assigning a fresh PanelModel resets it on every run.
    static PanelModel model;
    model = PanelModel();
    model.pointed = 201;
    model.dac[201] = DacColor{63, 21, 0};
    // The neighbour gets a different colour, so a spill from the pointed entry's colour or frame
    // would show in it.
    model.dac[200] = DacColor{1, 2, 3};
    for (ChannelView& channel : model.channels)
        channel.note = channel.instrument = -1;
    static uint32_t pixels[PanelWidth * PanelHeight];
    DrawPanel(model, pixels);
    static PanelText text;
    WritePanelText(model, text);
    const char* const lines[4] = {"INDEX   201", "RED      63", "GREEN    21", "BLUE      0"};
    for (int r = 0; r < 4; r++)
        EXPECT_EQ(std::string(text.characters[DacRow + 2 + r] + 26, 11), lines[r]);
    // The number's cells as the font draws them.
    uint32_t cell[64];
    for (int i = 0; i < 3; i++) {
        // "INDEX   201" starts at column 26, so the digits sit at columns 34 to 36. Each is drawn
        // alone into an 8x8 buffer in PanelValue and compared pixel for pixel.
        DrawPanelCharacter(static_cast<uint8_t>("201"[i]), PanelValue, cell, 8, 0, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                ASSERT_EQ(pixels[((DacRow + 2) * 8 + y) * PanelWidth + (34 + i) * 8 + x], cell[y * 8 + x]);
    }
    // Components run from 0 to 63: 63 becomes 0xFF and 21 becomes 0x55, giving 0xFF5500 inside the
    // swatch.
    EXPECT_EQ(pixels[(SwatchY + 5) * PanelWidth + SwatchX + 5], 0xFF5500u);
    PanelRect pointed = DacCellRect(201);
    EXPECT_EQ(pixels[pointed.y * PanelWidth + pointed.x], 0xFF5500u);
    // The pointed cell keeps its colour, and the pixels just above and left of it are the frame,
    // drawn in PanelValue.
    EXPECT_EQ(pixels[(pointed.y - 1) * PanelWidth + pointed.x], PanelValue); // the frame
    EXPECT_EQ(pixels[pointed.y * PanelWidth + pointed.x - 1], PanelValue);
    PanelRect before = DacCellRect(200);
    // The neighbour shows its own colour, untouched by the frame.
    EXPECT_EQ(pixels[before.y * PanelWidth + before.x], DacColorToRgb(model.dac[200]));
}

} // namespace
