// INTRO.COM leaves a DOS machine as it found it: after runs in a row, started
// from any video mode, and after Ctrl-Break at every moment the console can meet it. STATE.COM saves the vectors,
// the keyboard buffer's pointers and the free memory before and after.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/machine/dos/dos_test_support.h"

// Compares the states that STATE.COM saved to the two files of the run.
static std::string StateChange(const DosRun& run, const std::string& before, const std::string& after)
{
    MachineState first, second;
    if (!ReadMachineState(run.folder + "/c/" + before, first) || !ReadMachineState(run.folder + "/c/" + after, second))
        return "STATE.COM wrote no state to " + before + " or " + after;
    return StateDifferences(first, second);
}

static std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Three runs in one DOS session, each ended by a key: each ends with 0 and the
// credits, and the machine is as it was before the first. The second starts in
// 40-column text (mode 01h) and the third in mode 13h: the console switches to
// 80x25 before anything is shown, since the credits need 80 columns.
// SETMODE.COM keeps its mode a second, which the harness waits for before it
// waits for the intro's own text and graphics.
TEST(DosAsFound, ThreeRunsInARowFromAnyModeLeaveTheMachineAsFound)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "three-runs";
    setup.files = {IntroCom, DosHelper("STATE"), DosHelper("SETMODE")};
    setup.commands = {"STATE.COM BEFORE.BIN", "MEM >MEM1.TXT", "INTRO.COM", "SETMODE.COM 01", "INTRO.COM",
                      "SETMODE.COM 13", "INTRO.COM", "STATE.COM AFTER.BIN", "MEM >MEM2.TXT"};
    std::vector<DosStep> keyedRun = KeyedRunSteps();
    keyedRun.push_back(AwaitTextStep(30000));
    for (int run = 0; run < 3; ++run) {
        if (run == 2) {
            setup.steps.push_back(AwaitGraphicsStep(30000));
            setup.steps.push_back(AwaitTextStep(30000));
        }
        setup.steps.insert(setup.steps.end(), keyedRun.begin(), keyedRun.end());
    }
    setup.timeoutSeconds = 150;
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 9u);
    EXPECT_EQ(NotARunThrough(run.ends[2]), "") << "the first run";
    EXPECT_EQ(NotARunThrough(run.ends[4]), "") << "the run from mode 01h";
    EXPECT_EQ(NotARunThrough(run.ends[6]), "") << "the run from mode 13h";
    EXPECT_EQ(run.ends[0].exitCode, 0);
    EXPECT_EQ(run.ends[7].exitCode, 0);
    EXPECT_EQ(StateChange(run, "BEFORE.BIN", "AFTER.BIN"), "");
    // DOSBox's own view of the memory.
    std::string before = FileText(run.folder + "/c/MEM1.TXT");
    EXPECT_NE(before.find("free"), std::string::npos) << before;
    EXPECT_EQ(FileText(run.folder + "/c/MEM2.TXT"), before);
}

// A run broken by Ctrl-Break in the graphics stage, then a normal run: 255 with
// "^C", then 0 with the credits, and the machine as it was.
TEST(DosAsFound, ABrokenRunThenANormalOne)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "break-then-run";
    setup.files = {IntroCom, DosHelper("STATE"), DosHelper("BREAKIN")};
    setup.commands = {"STATE.COM BEFORE.BIN", "BREAKIN.COM G30", "INTRO.COM", "STATE.COM AFTER.BIN"};
    // The break comes 30 ticks (1.6 s of DOSBox's time) into the graphics stage;
    // the key waits three times as long, as DOSBox's clock may lag on a busy host.
    setup.steps = {AwaitGraphicsStep(30000), WaitStep(5000), KeyStep("space"), AwaitTextStep(30000)};
    for (const DosStep& step : KeyedRunSteps())
        setup.steps.push_back(step);
    setup.timeoutSeconds = 120;
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 4u);
    const DosCommandEnd& broken = run.ends[1];
    EXPECT_EQ(broken.exitCode, 255) << "254: a vector was left changed; 253: INTRO.COM did not start\n"
                                    << run.Describe();
    ASSERT_EQ(broken.cells.size(), 2000u);
    EXPECT_EQ(ScreenText(broken.cells).substr(0, 3), "^C\n") << ScreenText(broken.cells);
    EXPECT_EQ(NotARunThrough(run.ends[2]), "");
    EXPECT_EQ(StateChange(run, "BEFORE.BIN", "AFTER.BIN"), "");
}

// Ctrl-Break at each moment of the intro, BREAKIN.COM raising INT 1Bh inside it
// (DOSBox's keyboard cannot send the Break key: its Pause key sends E1 1D 45,
// never E0 46, and its BIOS ignores Ctrl+Scroll Lock). The console acts on it at
// its next read or write: the key read once text mode returns, for a break
// before it; the blank or credits character being written, for one after. It
// writes "^C" there, ends the line and exits with 255; the vectors and memory are
// as found, and the sound, recorded from the start, is silent for the second that
// BREAKIN.COM waits after the intro's end.
struct BreakMoment {
    const char* name;
    const char* when;      // BREAKIN.COM's argument
    int keyAfterMs;        // from the graphics stage's start to its key
    int firstCaretColumn;  // where "^C" may stand on the first row
    int lastCaretColumn;
};

static const BreakMoment BreakMoments[] = {
    // The text fade takes 64 steps of 20 ms: half a second in.
    {"text fade", "S10", 1000, 1, 1},
    // 30 ticks, 1.6 s, into the graphics stage: the key comes three times later,
    // as DOSBox's clock may lag the host's on a busy machine.
    {"effect", "G30", 5000, 1, 1},
    // The wipe takes 0.64 s after the key, the closing fade 3.2 s more.
    {"closing fade", "K20", 1000, 1, 1},
    // Sixteen blanks of 40 ms each: a quarter of a second in, after a few of them.
    {"blanks", "T5", 1000, 2, 17},
    // 2.2 s into the credits, which run from column 19 to 62; the typer's cursor
    // stays within them or just past.
    {"typer", "T40", 1000, 19, 63},
};

// The loudest sample of the last half second that still counts as silence:
// DOSBox's OPL settles to exactly 0 once every operator is quiet.
const int SilentPeak = 0;

class DosBreak : public ::testing::TestWithParam<BreakMoment> {};

void PrintTo(const BreakMoment& moment, std::ostream* out) { *out << moment.name; }

TEST_P(DosBreak, EndsWithCaretCVectorsAsFoundAndSilence)
{
    SKIP_WITHOUT_DOS_TOOLS();
    const BreakMoment& moment = GetParam();
    DosRunSetup setup;
    setup.name = std::string("break-") + moment.when;
    setup.files = {IntroCom, DosHelper("STATE"), DosHelper("BREAKIN")};
    setup.commands = {"STATE.COM BEFORE.BIN", std::string("BREAKIN.COM ") + moment.when, "STATE.COM AFTER.BIN"};
    setup.steps = {ToggleSoundStep(), AwaitGraphicsStep(30000), WaitStep(moment.keyAfterMs), KeyStep("space")};
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 3u);
    const DosCommandEnd& end = run.ends[1];
    EXPECT_EQ(end.exitCode, 255) << "254: a vector was left changed; 253: INTRO.COM did not start\n"
                                 << run.Describe();
    ASSERT_EQ(end.cells.size(), 2000u);
    int caret = 0;
    for (int column = 1; column < 80 && !caret; ++column)
        if ((end.cells[column - 1] & 0xFF) == '^' && (end.cells[column] & 0xFF) == 'C')
            caret = column;
    EXPECT_GE(caret, moment.firstCaretColumn) << ScreenText(end.cells);
    EXPECT_LE(caret, moment.lastCaretColumn) << ScreenText(end.cells);
    for (int column = 1; column < caret && column <= 16; ++column)
        EXPECT_EQ(end.cells[column - 1] & 0xFF, ' ') << "blank " << column << "\n" << ScreenText(end.cells);
    EXPECT_EQ(end.cursorColumn, 1);
    EXPECT_EQ(end.cursorRow, 2);
    EXPECT_EQ(StateChange(run, "BEFORE.BIN", "AFTER.BIN"), "");
    ASSERT_EQ(run.sounds.size(), 1u);
    EXPECT_GT(WavPeak(run.sounds[0]), 0) << "no music was recorded before the break";
    EXPECT_LE(WavPeak(run.sounds[0], 0.5), SilentPeak) << "the OPL2 still sounds after the intro's end";
}

INSTANTIATE_TEST_SUITE_P(Moments, DosBreak, ::testing::ValuesIn(BreakMoments),
                         [](const ::testing::TestParamInfo<BreakMoment>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += *c == ' ' ? '_' : *c;
                             return name;
                         });
