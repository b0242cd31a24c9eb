// Ctrl-Break at every stage of a headless run: the console acts on it at its next
// key read or character write, so the program always ends the same way: "^C" and a
// line end where the cursor stood, exit code 255, the break and user-tick vectors
// given back, and the OPL2 falling silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "tests/credits/credits_line.h"
#include "tests/reliability/headless_run.h"
#include "tests/support/files.h"

namespace {

const char* Seed = "--seed 5";
const long long Second = 1000000;

// The stage boundaries of an unbroken run with space pressed at 5 s, from its trace.
struct Timeline {
    long long graphics = -1;   // mode 13h set
    long long text = -1;       // mode 03h set: the key read, then the blanks
    long long typing = -1;     // the blanks' last wait over: the typer starts
    long long exit = -1;
};

Timeline MeasureTimeline()
{
    std::string dir = ScratchDir("break-timeline");
    Timeline timeline;
    EXPECT_EQ(RunHeadless(std::string(Seed) + " --key 5 --trace " + dir + "/run.trace", dir).exitCode, 0);
    std::vector<TraceEvent> trace = ReadTraceFile(dir + "/run.trace");
    auto microseconds = [](Nanoseconds time) { return time < 0 ? -1 : time / 1000; };
    timeline.graphics = microseconds(FirstTime(trace, TraceKind::Mode, 0x13));
    timeline.text = microseconds(FirstTime(trace, TraceKind::Mode, 0x03));
    timeline.typing = microseconds(TypingStarts(trace));
    if (!trace.empty() && trace.back().kind == TraceKind::Exit)
        timeline.exit = microseconds(trace.back().time);
    return timeline;
}

struct BreakCase {
    const char* stage;
    // The --key options, given the unbroken run's timeline.
    std::string (*keys)(const Timeline&);
    int exitCode;
    // Where "^C" must stand on the top row (1-based); 0 for somewhere within the
    // credits line, -1 for nowhere.
    int caretColumn;
};

std::string At(long long us, const char* key)
{
    return " --key " + std::to_string(us / 1e6) + ":" + key;
}

const BreakCase Cases[] = {
    {"text fade", [](const Timeline& t) { return At(t.graphics / 2, "ctrl-break") + At(5 * Second, "space"); }, 255, 1},
    // The break's own scan codes end the graphics stage.
    {"effect", [](const Timeline&) { return At(3 * Second, "ctrl-break"); }, 255, 1},
    {"wipe", [](const Timeline&) { return At(5 * Second, "space") + At(5300000, "ctrl-break"); }, 255, 1},
    {"closing fade", [](const Timeline&) { return At(5 * Second, "space") + At(7 * Second, "ctrl-break"); }, 255, 1},
    // Shift buffers no keystroke, so the key read waits until the break.
    {"key read", [](const Timeline& t) { return At(5 * Second, "shift") + At(t.text + Second, "ctrl-break"); }, 255, 1},
    // Blanks go out at 0, 40, ... 280 ms; the ninth write finds the break.
    {"blanks", [](const Timeline& t) { return At(5 * Second, "space") + At(t.text + 300000, "ctrl-break"); }, 255, 9},
    {"typer", [](const Timeline& t) { return At(5 * Second, "space") + At(t.typing + 2 * Second, "ctrl-break"); }, 255, 0},
    // Inside the last wait of the typer: the line end that follows finds it.
    {"final line end", [](const Timeline& t) { return At(5 * Second, "space") + At(t.exit - 25000, "ctrl-break"); }, 255,
     63},
    // After the line end the console writes nothing more: the intro ends as usual.
    {"after the last write", [](const Timeline& t) { return At(5 * Second, "space") + At(t.exit - 10000, "ctrl-break"); },
     0, -1},
};

} // namespace

TEST(CtrlBreakHeadless, EveryStageEndsWithCaretCVectorsBackAndTheChipSilent)
{
    Timeline timeline = MeasureTimeline();
    ASSERT_GT(timeline.graphics, 0);
    ASSERT_GT(timeline.typing, timeline.text);
    ASSERT_GT(timeline.exit, timeline.typing + 3 * Second);

    for (const BreakCase& test : Cases) {
        SCOPED_TRACE(test.stage);
        std::string name = std::string("break-") + test.stage;
        std::replace(name.begin(), name.end(), ' ', '-');
        std::string dir = ScratchDir(name);
        std::string arguments = std::string(Seed) + test.keys(timeline) + " --trace " + dir + "/run.trace --text-dump " +
                                dir + "/screen.txt";
        ProgramResult result = RunHeadless(arguments, dir);
        EXPECT_EQ(result.exitCode, test.exitCode) << arguments;
        EXPECT_EQ(result.errors, "");

        TextScreen screen;
        ASSERT_TRUE(ReadTextScreen(dir + "/screen.txt", screen));
        std::string top = screen.Row(1);
        size_t caret = top.find("^C");
        if (test.caretColumn < 0) {
            EXPECT_EQ(caret, std::string::npos) << top;
        } else if (test.caretColumn > 0) {
            EXPECT_EQ(caret + 1, size_t(test.caretColumn)) << top;
            EXPECT_EQ(top.size(), caret + 2) << "nothing follows ^C: " << top;
        } else {
            ASSERT_NE(caret, std::string::npos) << top;
            EXPECT_GE(caret + 1, size_t(CreditsFirstColumn)) << top;
            EXPECT_LE(caret + 1, size_t(CreditsFirstColumn + CreditsLength)) << top;
        }
        if (test.stage == std::string("final line end"))
            for (int column = CreditsFirstColumn; column < CreditsFirstColumn + CreditsLength; column++)
                EXPECT_EQ(screen.Character(column, 1), CharacterOf(column - CreditsFirstColumn + 1)) << column;
        // The line end after "^C", or the credits' own.
        EXPECT_EQ(screen.column, 1);
        EXPECT_EQ(screen.row, 2);

        std::vector<TraceEvent> trace = ReadTraceFile(dir + "/run.trace");
        ASSERT_FALSE(trace.empty());
        EXPECT_TRUE(trace.back().kind == TraceKind::Exit) << FormatTraceEvent(trace.back());
        EXPECT_EQ(trace.back().a, static_cast<uint32_t>(test.exitCode));
        // Each vector's last event before the exit gives it back.
        for (uint32_t vector : {0x1Bu, 0x1Cu}) {
            std::string last;
            for (const TraceEvent& event : trace)
                if (event.kind == TraceKind::Vector && event.a == vector)
                    last = event.b ? "set" : "restore";
            EXPECT_EQ(last, "restore") << "vector " << std::hex << vector;
        }
        // The emulator's floor with every operator released is a few units: below -72 dB.
        EXPECT_LE(OplPeakAfterTrace(trace, 200, 100), 8) << "the OPL2 still sounds after the exit";
    }
}
