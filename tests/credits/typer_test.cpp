// The credits typer on the virtual PC: every wait of a run with what the screen
// showed during it, for scripted typos and for the runtime's own generator.
#include <stdio.h>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "credits/credits.h"
#include "runtime/console.h"
#include "runtime/random.h"
#include "tests/credits/credits_line.h"
#include "tests/support/machine_fixture.h"
#include "video/vga.h"

namespace {

// The typer's row (1-based); not the top row, so that a fixed row shows.
const int TypingRow = 7;
// Where the cursor stands when the typer starts, as after the intro's blanks.
const int StartColumn = 17;
const uint16_t BlankCell = 0x0720;

// One BIOS wait of the run: when it began, how long it was, and the typer's row and
// the cursor (1-based) while it lasted.
struct Moment {
    Nanoseconds start;
    uint32_t ms;
    int column, row;
    uint16_t cells[80];
};

// One expected wait: its length, the cursor column and, for a cell being typed, that
// cell's column (0: none) with its character and attribute.
struct Step {
    uint32_t ms;
    int cursor;
    int cell;
    uint8_t character;
    uint8_t attribute;
};

// Expected runs, built from the moves a typist makes.
class Timeline {
public:
    std::vector<Step> steps;

    int Cursor() const { return steps.empty() ? StartColumn : steps.back().cursor; }
    void Pause(uint32_t ms) { steps.push_back({ms, Cursor(), 0, 0, 0}); }
    // The four passes of a cell, 20 ms each, with the cursor just right of it.
    void Ramp(int column, uint8_t character, uint8_t color)
    {
        for (uint8_t pass : {uint8_t(8), uint8_t(7), uint8_t(15), color})
            steps.push_back({20, column + 1, column, character, pass});
    }
    // Cursor steps from `from` to `to`, either way, with a wait on each column.
    void Walk(int from, int to, uint32_t ms)
    {
        for (int column = from;; column += from < to ? 1 : -1) {
            steps.push_back({ms, column, 0, 0, 0});
            if (column == to)
                break;
        }
    }
    void Entries(int first, int last)
    {
        for (int entry = first; entry <= last; entry++) {
            Ramp(ColumnOf(entry), CharacterOf(entry), ColorOf(entry));
            Pause(20);
        }
    }
    void Typo(int entry, char letter, uint8_t color)
    {
        Pause(20);
        Ramp(ColumnOf(entry), static_cast<uint8_t>(letter), color);
        Pause(20);
    }
    // Back from the column before `column` to the typo, retype, forward to `column`.
    void Correct(int typoEntry, int column, uint32_t backMs)
    {
        int typoColumn = ColumnOf(typoEntry);
        Walk(column - 1, typoColumn, backMs);
        Ramp(typoColumn, CharacterOf(typoEntry), ColorOf(typoEntry));
        Pause(20);
        Walk(typoColumn + 1, column, 60);
    }
};

std::string Describe(const Step& step)
{
    char text[64];
    int used = snprintf(text, sizeof text, "%ums at %d", step.ms, step.cursor);
    if (step.cell)
        snprintf(text + used, sizeof text - used, ", cell %d %02x/%02x", step.cell, step.character, step.attribute);
    return text;
}

// The recorded moment told in the terms of the step expected there.
std::string Describe(const Moment& moment, const Step& expected)
{
    Step seen{moment.ms, moment.column, expected.cell, 0, 0};
    if (expected.cell) {
        uint16_t cell = moment.cells[expected.cell - 1];
        seen.character = cell & 0xFF;
        seen.attribute = cell >> 8;
    }
    return Describe(seen);
}

// Scripted draws: each one names the n it expects; past the script every random(100)
// gives 50, which starts no typo.
struct Draw {
    uint16_t n, value;
};
std::deque<Draw> Script;
std::vector<uint16_t> Asked;
// How many waits had begun when each draw was asked for.
std::vector<size_t> WaitsBefore;

uint16_t ScriptedRandom(uint16_t n)
{
    Asked.push_back(n);
    WaitsBefore.push_back(EventsOf(TraceKind::Wait).size());
    if (Script.empty())
        return n == 100 ? 50 : 0;
    Draw draw = Script.front();
    Script.pop_front();
    EXPECT_EQ(draw.n, n) << "draw " << Asked.size() << " asked for the wrong range";
    return draw.value;
}

// Draws for the listed entries (1-based); the other entries give 50.
std::deque<Draw> DrawsFor(const std::map<int, std::vector<Draw>>& byEntry)
{
    std::deque<Draw> draws;
    for (int entry = 1; entry <= 44; entry++) {
        auto found = byEntry.find(entry);
        if (found == byEntry.end())
            draws.push_back({100, 50});
        else
            draws.insert(draws.end(), found->second.begin(), found->second.end());
    }
    return draws;
}

// A typo's draws: random(100), the letter, the colour pick, and for the second kind
// the countdown.
std::vector<Draw> FirstKind(uint16_t chance, char letter, uint16_t colorPick)
{
    return {{100, chance}, {26, static_cast<uint16_t>(letter - 'a')}, {2, colorPick}};
}
std::vector<Draw> SecondKind(uint16_t chance, char letter, uint16_t colorPick, uint16_t countdown)
{
    std::vector<Draw> draws = FirstKind(chance, letter, colorPick);
    draws.push_back({9, static_cast<uint16_t>(countdown - 2)});
    return draws;
}

class TyperTest : public MachineTest {
protected:
    std::map<Nanoseconds, Moment> seenAt;

    void SetUp() override { StartTyping(); }
    void TearDown() override
    {
        SetRandomSource(nullptr);
        Script.clear();
        ConsoleDone();
        MachineTest::TearDown();
    }

    // A clean text screen with the cursor where the intro's blanks leave it, on the
    // typer's row. The typer plays no music: without an OPL2 the runs are quicker.
    void StartTyping()
    {
        VpcConfig config;
        config.oplPresent = false;
        StartMachine(config);
        seenAt.clear();
        SetVideoMode(0x03);
        ConsoleInit();
        GotoXY(StartColumn, TypingRow);
        VpcClearTrace();
        Asked.clear();
        WaitsBefore.clear();
        VpcOnAdvance([this] { Record(); });
    }

    // During a wait only the clock moves, so whatever is seen at its end was there
    // all along.
    void Record()
    {
        Moment& moment = seenAt[VpcNow()];
        moment.column = VpcCursorColumn() + 1;
        moment.row = VpcCursorRow() + 1;
        for (int column = 0; column < 80; column++)
            moment.cells[column] = VpcTextCell(column, TypingRow - 1);
    }

    // Runs the typer and gives its waits in order, each with what was on screen.
    std::vector<Moment> Type()
    {
        Nanoseconds begin = VpcNow();
        TypeCredits();
        std::vector<Moment> moments;
        Nanoseconds expectedStart = begin;
        for (const TraceEvent& event : EventsOf(TraceKind::Wait)) {
            Nanoseconds end = event.time + Nanoseconds(event.a) * 1000;
            Moment moment = seenAt.at(end);
            moment.start = event.time;
            moment.ms = event.a / 1000;
            EXPECT_EQ(event.time, expectedStart) << "the typer spent time outside its waits";
            expectedStart = end;
            moments.push_back(moment);
        }
        EXPECT_EQ(VpcNow(), expectedStart);
        return moments;
    }

    std::vector<Moment> TypeScripted(const std::deque<Draw>& draws)
    {
        Script = draws;
        SetRandomSource(ScriptedRandom);
        std::vector<Moment> moments = Type();
        EXPECT_TRUE(Script.empty()) << Script.size() << " scripted draws were never asked for";
        ExpectTypoDrawsInPlace();
        return moments;
    }

    // A typo's letter and colour are drawn after the pause that comes before it, its
    // countdown only once the wrong letter has gone through its four passes.
    void ExpectTypoDrawsInPlace()
    {
        for (size_t i = 1; i < Asked.size(); i++) {
            size_t since = WaitsBefore[i] - WaitsBefore[i - 1];
            if (Asked[i] == 26)
                EXPECT_EQ(since, 1u) << "waits between random(100) and the letter, draw " << i + 1;
            if (Asked[i] == 2)
                EXPECT_EQ(since, 0u) << "waits between the letter and its colour, draw " << i + 1;
            if (Asked[i] == 9)
                EXPECT_EQ(since, 4u) << "waits between the colour and the countdown, draw " << i + 1;
        }
    }

    // The finished screen: the line on the typer's row in its colours, nothing
    // elsewhere, and the cursor at the start of the next row.
    void ExpectFinishedLine()
    {
        for (int column = 1; column <= 80; column++) {
            uint16_t expected = BlankCell;
            if (column >= 19 && column <= 62)
                expected = static_cast<uint16_t>(ColorOf(column - 18) << 8 | CharacterOf(column - 18));
            EXPECT_EQ(VpcTextCell(column - 1, TypingRow - 1), expected) << "column " << column;
        }
        for (int row = 0; row < 25; row++)
            for (int column = 0; column < 80; column++)
                if (row != TypingRow - 1)
                    ASSERT_EQ(VpcTextCell(column, row), BlankCell) << "row " << row + 1 << " column " << column + 1;
        EXPECT_EQ(VpcCursorColumn() + 1, 1);
        EXPECT_EQ(VpcCursorRow() + 1, TypingRow + 1);
    }
};

void ExpectTimeline(const std::vector<Moment>& moments, const Timeline& timeline)
{
    std::vector<std::string> seen, expected;
    for (size_t i = 0; i < timeline.steps.size(); i++) {
        expected.push_back(Describe(timeline.steps[i]));
        if (i < moments.size())
            seen.push_back(Describe(moments[i], timeline.steps[i]));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(moments.size(), timeline.steps.size());
    for (const Moment& moment : moments)
        ASSERT_EQ(moment.row, TypingRow) << "the cursor left the typer's row";
}

Nanoseconds TotalMs(const std::vector<Moment>& moments)
{
    Nanoseconds total = 0;
    for (const Moment& moment : moments)
        total += moment.ms;
    return total;
}

} // namespace

TEST_F(TyperTest, WithoutTyposEachCellRampsToItsColorAndTheLineTakes4400Ms)
{
    std::deque<Draw> draws;
    for (int entry = 1; entry <= 44; entry++)
        draws.push_back({100, static_cast<uint16_t>(entry % 2 ? 10 : 99)});
    std::vector<Moment> moments = TypeScripted(draws);

    Timeline timeline;
    timeline.Entries(1, 44);
    ExpectTimeline(moments, timeline);
    EXPECT_EQ(TotalMs(moments), 4400);
    EXPECT_EQ(Asked, std::vector<uint16_t>(44, 100));
    ExpectFinishedLine();
}

struct TypoCase {
    const char* name;
    std::map<int, std::vector<Draw>> draws;
    void (*expect)(Timeline&);
    int totalMs;
};

void PrintTo(const TypoCase& typo, std::ostream* out) { *out << typo.name; }

// Entries typed while a typo is pending draw low values on purpose: no second typo
// may start then.
const TypoCase TypoCases[] = {
    {"FirstKindIsCorrectedTwoEntriesLater",
     {{5, FirstKind(4, 'q', 1)}, {6, {{100, 0}}}},
     [](Timeline& t) {
         t.Entries(1, 4);
         t.Typo(5, 'q', 8);
         t.Entries(6, 6);
         t.Correct(5, ColumnOf(7), 60);
         t.Entries(7, 44);
     },
     4400 + 20 + 2 * 60 + 80 + 20 + 2 * 60},
    {"SecondKindWaitsOutItsCountdown",
     {{10, SecondKind(5, 'm', 0, 5)}, {11, {{100, 9}}}, {13, {{100, 4}}}},
     [](Timeline& t) {
         t.Entries(1, 9);
         t.Typo(10, 'm', 7);
         t.Entries(11, 14);
         t.Correct(10, ColumnOf(15), 60);
         t.Entries(15, 44);
     },
     4400 + 20 + 5 * 60 + 80 + 20 + 5 * 60},
    {"LongestCountdownWalksTenColumnsBackToTheFirstCell",
     {{1, SecondKind(9, 'z', 1, 10)}},
     [](Timeline& t) {
         t.Typo(1, 'z', 8);
         t.Entries(2, 10);
         t.Correct(1, ColumnOf(11), 60);
         t.Entries(11, 44);
     },
     4400 + 20 + 10 * 60 + 80 + 20 + 10 * 60},
    {"TypoAtTheLastEntryIsCorrectedAtTheEnd",
     {{44, FirstKind(0, 'k', 0)}},
     [](Timeline& t) {
         t.Entries(1, 43);
         t.Typo(44, 'k', 7);
         t.Correct(44, 63, 40);
     },
     4400 + 20 + 1 * 40 + 80 + 20 + 1 * 60},
    {"TypoAtTheLastButOneEntryWalksBackTwoColumnsAtTheEnd",
     {{43, FirstKind(3, 'b', 1)}, {44, {{100, 2}}}},
     [](Timeline& t) {
         t.Entries(1, 42);
         t.Typo(43, 'b', 8);
         t.Entries(44, 44);
         t.Correct(43, 63, 40);
     },
     4400 + 20 + 2 * 40 + 80 + 20 + 2 * 60},
    {"CountdownThatOutlivesTheLineIsCorrectedRightAfterIt",
     {{40, SecondKind(7, 'r', 0, 10)}, {42, {{100, 6}}}},
     [](Timeline& t) {
         t.Entries(1, 39);
         t.Typo(40, 'r', 7);
         t.Entries(41, 44);
         t.Correct(40, 63, 40);
     },
     4400 + 20 + 5 * 40 + 80 + 20 + 5 * 60},
    {"TypoOnABlankShowsTheLetterUntilTheBlankIsRetyped",
     {{9, FirstKind(1, 'x', 0)}},
     [](Timeline& t) {
         t.Entries(1, 8);
         t.Typo(9, 'x', 7);
         t.Entries(10, 10);
         t.Correct(9, ColumnOf(11), 60);
         t.Entries(11, 44);
     },
     4400 + 20 + 2 * 60 + 80 + 20 + 2 * 60},
    {"LetterEqualToTheEntryIsStillCorrectedInFull",
     {{14, FirstKind(2, 'a', 1)}},
     [](Timeline& t) {
         t.Entries(1, 13);
         t.Typo(14, 'a', 8);
         t.Entries(15, 15);
         t.Correct(14, ColumnOf(16), 60);
         t.Entries(16, 44);
     },
     4400 + 20 + 2 * 60 + 80 + 20 + 2 * 60},
    {"EntryAfterACorrectionCanStartANewTypo",
     {{20, FirstKind(4, 'e', 0)}, {22, SecondKind(8, 'w', 1, 3)}},
     [](Timeline& t) {
         t.Entries(1, 19);
         t.Typo(20, 'e', 7);
         t.Entries(21, 21);
         t.Correct(20, ColumnOf(22), 60);
         t.Typo(22, 'w', 8);
         t.Entries(23, 24);
         t.Correct(22, ColumnOf(25), 60);
         t.Entries(25, 44);
     },
     4400 + 2 * 20 + (2 * 60 + 80 + 20 + 2 * 60) + (3 * 60 + 80 + 20 + 3 * 60)},
};

class TypoTest : public TyperTest, public ::testing::WithParamInterface<TypoCase> {};

TEST_P(TypoTest, WalksBackRetypesAndWalksForward)
{
    const TypoCase& typo = GetParam();
    std::vector<Moment> moments = TypeScripted(DrawsFor(typo.draws));

    Timeline timeline;
    typo.expect(timeline);
    ExpectTimeline(moments, timeline);
    EXPECT_EQ(TotalMs(moments), typo.totalMs);
    ExpectFinishedLine();
}

INSTANTIATE_TEST_SUITE_P(Scripted, TypoTest, ::testing::ValuesIn(TypoCases),
                         [](const ::testing::TestParamInfo<TypoCase>& info) { return std::string(info.param.name); });

// With the runtime's generator: whatever typos a seed brings, they are lower-case
// letters in grey, every wait is one of the typer's, and the line ends complete.
TEST_F(TyperTest, ManySeedsAlwaysEndWithTheLineAndOnlyGreyLowerCaseTypos)
{
    int typos = 0;
    for (uint32_t seed = 1; seed <= 500; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ConsoleDone();
        StartTyping();
        RandomSeed(seed);
        std::vector<Moment> moments = Type();

        for (const Moment& moment : moments) {
            ASSERT_TRUE(moment.ms == 20 || moment.ms == 40 || moment.ms == 60) << moment.ms;
            ASSERT_GE(moment.column, StartColumn);
            ASSERT_LE(moment.column, 63);
            ASSERT_EQ(moment.row, TypingRow);
            int settledTypos = 0;
            for (int column = 19; column <= 62; column++) {
                uint16_t cell = moment.cells[column - 1];
                uint8_t character = cell & 0xFF, attribute = cell >> 8;
                if (cell == BlankCell || character == CharacterOf(column - 18))
                    continue;
                ASSERT_TRUE(character >= 'a' && character <= 'z') << "column " << column;
                bool ramping = moment.column == column + 1 && attribute == 15;
                ASSERT_TRUE(ramping || attribute == 7 || attribute == 8) << "column " << column;
                settledTypos += !ramping;
            }
            ASSERT_LE(settledTypos, 1) << "two typos outstanding at once";
            typos += settledTypos;
        }
        ExpectFinishedLine();
    }
    EXPECT_GT(typos, 0) << "no seed made a typo: the check above saw nothing";
}
