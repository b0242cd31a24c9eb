// The intro's stage order: keyboard cases on the virtual PC, and a whole headless run.
#include "intro/intro.h"
#include "session/key_script.h"
#include "tests/credits/credits_line.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/trace_file.h"

namespace {

// The times of the first run of `count` waits of `microseconds` in a row.
std::vector<Nanoseconds> WaitRun(const std::vector<TraceEvent>& events, uint32_t microseconds, size_t count)
{
    // Returns fewer than count times when no such run exists, so callers check the size first.
    std::vector<Nanoseconds> run;
    for (const TraceEvent& event : events) {
        // Events of other kinds are skipped and never break a run.
        if (event.kind != TraceKind::Wait)
            continue;
        if (event.a == microseconds)
            run.push_back(event.time);
        else if (run.size() < count)
            run.clear();
        // Stops at the first complete run, so later runs of the same length are ignored.
        if (run.size() == count)
            break;
    }
    return run;
}

class IntroTest : public MachineTest {
protected:
    // Runs IntroMain on the virtual PC until it exits and gives back its exit code.
    int RunIntro() { return RunToExit([] { IntroMain(); }); }
};

} // namespace

TEST_F(IntroTest, ShiftAloneEndsTheGraphicsStageAndTheKeyReadWaitsForARealKey)
{
    ScriptKey(3 * NsPerSecond, {Key::Shift, 0});
    ScriptKey(20 * NsPerSecond, {Key::Letter, 'x'});
    EXPECT_EQ(RunIntro(), 0);
    std::vector<TraceEvent> modes = EventsOf(TraceKind::Mode);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].a, 0x03u);
    // A set of mode 0x03 before 12 s shows that Shift alone ended the graphics stage.
    EXPECT_LT(modes[1].time, 12 * NsPerSecond); // the graphics stage ended on Shift
    std::vector<Nanoseconds> blanks = WaitRun(VpcTraceEvents(), 40000, 16);
    ASSERT_EQ(blanks.size(), 16u);
    // The 16 blanks of 40 ms begin exactly at the letter at 20 s, so the key read waited past the
    // Shift.
    EXPECT_EQ(blanks[0], 20 * NsPerSecond); // the first blank follows the real key
    EXPECT_EQ(VpcBufferedKeys(), 0);
}

TEST_F(IntroTest, TheKeyReadTakesTheFirstKeystrokeAndLeavesTheRestBuffered)
{
    ScriptKey(3 * NsPerSecond, {Key::Letter, 'a'});
    ScriptKey(3500 * NsPerMs, {Key::Letter, 'b'});
    ScriptKey(4 * NsPerSecond, {Key::Letter, 'c'});
    EXPECT_EQ(RunIntro(), 0);
    ASSERT_EQ(VpcBufferedKeys(), 2);
    // The low byte of the BIOS key word is the character: 'a' went to the key read, leaving 'b'
    // and 'c' in order.
    EXPECT_EQ(BiosReadKey() & 0xFF, 'b');
    EXPECT_EQ(BiosReadKey() & 0xFF, 'c');
}

TEST_F(IntroTest, ARefusedBiosWaitMakesTheSequenceFasterButComplete)
{
    VpcConfig config;
    config.biosWaitRefused = true;
    // StartMachine with this config takes the place of the fixture's default machine for this
    // test.
    StartMachine(config);
    ScriptKey(3 * NsPerSecond, {Key::Space, 0});
    EXPECT_EQ(RunIntro(), 0);
    // Only the retrace paces it now: the key, then the end of the graphics stage.
    EXPECT_LT(VpcNow(), 4 * NsPerSecond);
    EXPECT_EQ(EventsOf(TraceKind::Mode).size(), 2u);
}

TEST_F(IntroTest, EndsWithTheTextScreenAndTheBreakVectorGivenBack)
{
    ScriptKey(3 * NsPerSecond, {Key::Space, 0});
    EXPECT_EQ(RunIntro(), 0);
    EXPECT_EQ(VpcVideoMode(), 0x03);
    FarPtr breakVector = DosGetVector(0x1B), tickVector = DosGetVector(0x1C);
    // The break and user-tick vectors are back on the BIOS IRET segment.
    EXPECT_EQ(breakVector.segment, BiosIret.segment);
    EXPECT_EQ(tickVector.segment, BiosIret.segment);
}

// Started from a graphics screen or from 40-column text, the console switches to
// 80x25 colour text before anything else, and the credits get their 80 columns.
TEST_F(IntroTest, StartedInAnotherModeSwitchesTo80x25FirstAndTypesTheWholeLine)
{
    for (uint8_t mode : {uint8_t(0x01), uint8_t(0x13)}) {
        // Tags each failure with the starting mode.
        SCOPED_TRACE(static_cast<int>(mode));
        VpcConfig config;
        config.startMode = mode;
        StartMachine(config);
        ScriptKey(3 * NsPerSecond, {Key::Space, 0});
        EXPECT_EQ(RunIntro(), 0);
        std::vector<TraceEvent> modes = EventsOf(TraceKind::Mode);
        ASSERT_FALSE(modes.empty());
        EXPECT_EQ(modes[0].a, 0x03u);
        // The switch to 0x03 is the very first mode set, at time 0, before anything is shown.
        EXPECT_EQ(modes[0].time, 0);
        EXPECT_EQ(VpcVideoMode(), 0x03);
        std::string row;
        for (int column = 0; column < 80; column++)
            row += static_cast<char>(VpcTextCell(column, 0) & 0xFF);
        // ColumnOf is taken as one-based, hence the - 1. The 44 characters must be the whole
        // credits line, none cut off.
        EXPECT_EQ(row.substr(ColumnOf(1) - 1, 44), std::string(LineText)) << row;
    }
}

// --- The program, headless --------------------------------------------------------------
namespace {

// Checks the count, then that every gap between neighbours equals spacing.
void ExpectEvenlySpaced(const std::vector<Nanoseconds>& times, size_t count, Nanoseconds spacing, const char* what)
{
    ASSERT_EQ(times.size(), count) << what;
    for (size_t i = 1; i < times.size(); i++)
        EXPECT_EQ(times[i] - times[i - 1], spacing) << what << " step " << i;
}

} // namespace

TEST(HeadlessRun, FadesTheTextScreenSwitchesModesFadesAgainAndWritesTheBlanks)
{
    std::string dir = ScratchDir("spine");
    std::string run = std::string(INTRO_BINARY) + " --headless --seed 7 --key 3 --trace " + dir;
    ASSERT_EQ(RunCommand(run + "/first.trace"), 0);
    ASSERT_EQ(RunCommand(run + "/second.trace"), 0);
    // The same seed and key must give byte-identical traces.
    EXPECT_EQ(ReadFile(dir + "/first.trace"), ReadFile(dir + "/second.trace")) << "the same run twice differs";
    std::vector<TraceEvent> trace = ReadTraceFile(dir + "/first.trace");

    // The DAC as found, read at the start, is where the first fade step starts from.
    std::vector<unsigned> found, firstStep;
    for (const TraceEvent& event : trace) {
        // The first 768 reads of port 0x3C9, three components for each of 256 entries, are the DAC
        // as found.
        if (event.kind == TraceKind::In && event.a == 0x3C9 && found.size() < 768)
            found.push_back(event.b);
        if (event.kind == TraceKind::Out && event.a == 0x3C9 && firstStep.size() < 768)
            firstStep.push_back(event.b);
    }
    ASSERT_EQ(found.size(), 768u);
    for (size_t i = 0; i < 768; i++)
        ASSERT_EQ(firstStep[i], found[i] ? found[i] - 1 : 0) << "component " << i;

    // Each fade or blank run must be evenly spaced, with no other wait between its steps.
    ExpectEvenlySpaced(WaitRun(trace, 20000, 64), 64, 20 * NsPerMs, "text fade");
    ExpectEvenlySpaced(WaitRun(trace, 50000, 64), 64, 50 * NsPerMs, "closing fade");
    ExpectEvenlySpaced(WaitRun(trace, 40000, 16), 16, 40 * NsPerMs, "blanks");

    std::vector<unsigned> modes;
    // The last text-fade wait plus its own 20 ms is the moment of the first mode set.
    Nanoseconds textFadeEnd = WaitRun(trace, 20000, 64).back() + 20 * NsPerMs;
    for (const TraceEvent& event : trace)
        if (event.kind == TraceKind::Mode) {
            modes.push_back(event.a);
            if (modes.size() == 1)
                EXPECT_EQ(event.time, textFadeEnd);
        }
    EXPECT_EQ(modes, (std::vector<unsigned>{0x13, 0x03}));
    EXPECT_EQ(trace.back().kind, TraceKind::Exit);
    EXPECT_EQ(trace.back().a, 0u);
}
