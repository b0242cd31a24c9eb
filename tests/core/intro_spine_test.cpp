// The intro's stage order: keyboard cases on the virtual PC, and whole headless runs.
#include <sstream>
#include "intro/intro.h"
#include "tests/support/machine_fixture.h"

namespace {

// Fixture on the virtual PC: RunIntro runs IntroMain through RunToExit and returns the exit code
// that call gives.
class IntroTest : public MachineTest {
protected:
    int RunIntro() { return RunToExit([] { IntroMain(); }); }
    // The times of the first run of `count` waits of `microseconds` in a row.
    std::vector<Nanoseconds> WaitRun(uint32_t microseconds, size_t count)
    {
        std::vector<Nanoseconds> run;
        for (const TraceEvent& event : EventsOf(TraceKind::Wait)) {
            // A wait of another length drops a partly gathered run. With count 2 and waits 40000,
            // 20000, 40000, 40000, the first 40000 is dropped. If no run reaches count, the last
            // partial one is returned, so callers check the size.
            if (event.a == microseconds)
                run.push_back(event.time);
            else if (run.size() < count)
                run.clear();
            if (run.size() == count)
                break;
        }
        return run;
    }
};

} // namespace

TEST_F(IntroTest, ShiftAloneEndsTheGraphicsStageAndTheKeyReadWaitsForARealKey)
{
    // Shift comes at 3 s and a letter at 20 s. The graphics stage must end on the Shift, but the
    // key read after it must not, so the blanks start exactly at 20 s.
    VpcScheduleKey(3 * NsPerSecond, {Key::Shift, 0});
    VpcScheduleKey(20 * NsPerSecond, {Key::Letter, 'x'});
    EXPECT_EQ(RunIntro(), 0);
    std::vector<TraceEvent> modes = EventsOf(TraceKind::Mode);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].a, 0x03u);
    EXPECT_LT(modes[1].time, 12 * NsPerSecond); // the graphics stage ended on Shift
    std::vector<Nanoseconds> blanks = WaitRun(40000, 16);
    ASSERT_EQ(blanks.size(), 16u);
    EXPECT_EQ(blanks[0], 20 * NsPerSecond); // the first blank follows the real key
    EXPECT_EQ(VpcBufferedKeys(), 0);
}

TEST_F(IntroTest, TheKeyReadTakesTheFirstKeystrokeAndLeavesTheRestBuffered)
{
    VpcScheduleKey(3 * NsPerSecond, {Key::Letter, 'a'});
    VpcScheduleKey(3500 * NsPerMs, {Key::Letter, 'b'});
    VpcScheduleKey(4 * NsPerSecond, {Key::Letter, 'c'});
    EXPECT_EQ(RunIntro(), 0);
    // The intro consumed only 'a'; 'b' and 'c' stay in the BIOS buffer in typing order.
    ASSERT_EQ(VpcBufferedKeys(), 2);
    EXPECT_EQ(BiosReadKey() & 0xFF, 'b');
    EXPECT_EQ(BiosReadKey() & 0xFF, 'c');
}

TEST_F(IntroTest, ARefusedBiosWaitMakesTheSequenceFasterButComplete)
{
    VpcConfig config;
    // With the BIOS wait refused, everything after the key at 3 s fits in under a second, yet both
    // mode switches still happen.
    config.biosWaitRefused = true;
    StartMachine(config);
    VpcScheduleKey(3 * NsPerSecond, {Key::Space, 0});
    EXPECT_EQ(RunIntro(), 0);
    // Only the retrace paces it now: the key, then the end of the graphics stage.
    EXPECT_LT(VpcNow(), 4 * NsPerSecond);
    EXPECT_EQ(EventsOf(TraceKind::Mode).size(), 2u);
}

TEST_F(IntroTest, EndsWithTheTextScreenAndTheBreakVectorGivenBack)
{
    VpcScheduleKey(3 * NsPerSecond, {Key::Space, 0});
    EXPECT_EQ(RunIntro(), 0);
    EXPECT_EQ(VpcVideoMode(), 0x03);
    // Vectors 1Bh (Ctrl-Break) and 1Ch (timer tick) must be back in the BIOS default segments;
    // only segments are compared.
    FarPtr breakVector = DosGetVector(0x1B), tickVector = DosGetVector(0x1C);
    EXPECT_EQ(breakVector.segment, VpcBiosDefaultVector(0x1B).segment);
    EXPECT_EQ(tickVector.segment, VpcBiosDefaultVector(0x1C).segment);
}

// --- The program, headless --------------------------------------------------------------
namespace {

// One parsed trace line: time in microseconds, kind word and up to two numeric fields, zero when
// absent.
struct TraceLine {
    long long us;
    std::string kind;
    unsigned a = 0, b = 0;
};

std::vector<TraceLine> ParseTrace(const std::string& text)
{
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TraceLine parsed;
        fields >> parsed.us >> parsed.kind;
        std::string a, b;
        fields >> a >> b;
        // Wait lengths are decimal microseconds, other numbers hex; a non-numeric field makes
        // stoul throw and fails the test.
        int base = parsed.kind == "wait" ? 10 : 16;
        if (parsed.kind == "key" || parsed.kind == "vector")
            std::swap(a, b), parsed.b = a == "make" || a == "set";
        if (!a.empty() && a != "make" && a != "break" && a != "set" && a != "restore")
            parsed.a = static_cast<unsigned>(std::stoul(a, nullptr, base));
        if (parsed.kind == "out" || parsed.kind == "in")
            parsed.b = static_cast<unsigned>(std::stoul(b, nullptr, 16));
        lines.push_back(parsed);
    }
    return lines;
}

// The times of the first run of `count` consecutive waits of `us` microseconds.
std::vector<long long> WaitTimes(const std::vector<TraceLine>& trace, unsigned us, size_t count)
{
    // Like WaitRun, but lines of other kinds are skipped rather than breaking a run, so port
    // traffic between two waits keeps them consecutive.
    std::vector<long long> run;
    for (const TraceLine& line : trace) {
        if (line.kind != "wait")
            continue;
        if (line.a == us)
            run.push_back(line.us);
        else if (run.size() < count)
            run.clear();
        if (run.size() == count)
            break;
    }
    return run;
}

// A gap exactly equal to the wait length means the waits follow back to back, with no clock time
// between them.
void ExpectEvenlySpaced(const std::vector<long long>& times, size_t count, long long spacing, const char* what)
{
    ASSERT_EQ(times.size(), count) << what;
    for (size_t i = 1; i < times.size(); i++)
        EXPECT_EQ(times[i] - times[i - 1], spacing) << what << " step " << i;
}

} // namespace

TEST(HeadlessRun, FadesTheTextScreenSwitchesModesFadesAgainAndWritesTheBlanks)
{
    std::string dir = ScratchDir("spine");
    // The same options run twice into two trace files, which must match byte for byte.
    std::string run = std::string(INTRO_BINARY) + " --headless --seed 7 --key 3 --trace " + dir;
    ASSERT_EQ(RunProgram(run + "/first.trace"), 0);
    ASSERT_EQ(RunProgram(run + "/second.trace"), 0);
    std::string text = ReadFile(dir + "/first.trace");
    EXPECT_EQ(text, ReadFile(dir + "/second.trace")) << "the same run twice differs";
    std::vector<TraceLine> trace = ParseTrace(text);

    // The DAC as found, read at the start, is where the first fade step starts from.
    std::vector<unsigned> found;
    // Port 3C9h is the VGA DAC data port: 768 values are 256 colours of three components each.
    for (const TraceLine& line : trace)
        if (line.kind == "in" && line.a == 0x3C9 && found.size() < 768)
            found.push_back(line.b);
    ASSERT_EQ(found.size(), 768u);
    std::vector<unsigned> firstStep;
    for (const TraceLine& line : trace)
        if (line.kind == "out" && line.a == 0x3C9 && firstStep.size() < 768)
            firstStep.push_back(line.b);
    // Each component drops by one and zero stays zero: found 42 is written as 41, found 0 as 0.
    for (size_t i = 0; i < 768; i++)
        ASSERT_EQ(firstStep[i], found[i] ? found[i] - 1 : 0) << "component " << i;

    // The runs expected are 64 waits of 20 ms for the text fade, 64 of 50 ms for the closing fade,
    // and 16 of 40 ms for the blanks.
    ExpectEvenlySpaced(WaitTimes(trace, 20000, 64), 64, 20000, "text fade");
    ExpectEvenlySpaced(WaitTimes(trace, 50000, 64), 64, 50000, "closing fade");
    ExpectEvenlySpaced(WaitTimes(trace, 40000, 16), 16, 40000, "blanks");

    std::vector<unsigned> modes;
    // The switch to mode 13h must land when the last text-fade wait ends: first wait at t gives t
    // + 64 × 20000 = t + 1280000.
    long long textFadeEnd = WaitTimes(trace, 20000, 64).back() + 20000;
    for (const TraceLine& line : trace)
        if (line.kind == "mode") {
            modes.push_back(line.a);
            if (modes.size() == 1)
                EXPECT_EQ(line.us, textFadeEnd);
        }
    EXPECT_EQ(modes, (std::vector<unsigned>{0x13, 0x03}));
    EXPECT_EQ(trace.back().kind, "exit");
    EXPECT_EQ(trace.back().a, 0u);
}

TEST(HeadlessRun, RejectsABadOptionWithOneLineAndCode2)
{
    std::string dir = ScratchDir("options");
    const char* bad[] = {"--bogus", "--key", "--key x", "--key 3:nokey", "--shot 3", "--seed -1",
                         "--trace /nonexistent-dir/t.trace"};
    // Each bad option, alone after --headless, must fail with exit code 2 and exactly one line on
    // stderr.
    for (const char* arguments : bad) {
        std::string command = std::string(INTRO_BINARY) + " --headless " + arguments + " 2>" + dir + "/err";
        EXPECT_EQ(RunProgram(command), 2) << arguments;
        std::string message = ReadFile(dir + "/err");
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << arguments << ": " << message;
    }
}

TEST(HeadlessRun, WaitingForAKeyThatNeverComesEndsWithCode3)
{
    std::string dir = ScratchDir("starved");
    // Only a Shift is scripted, and the key read needs a real key, so the run must end with code 3
    // and a message naming --key.
    std::string command = std::string(INTRO_BINARY) + " --headless --key 2:shift 2>" + dir + "/err";
    EXPECT_EQ(RunProgram(command), 3);
    EXPECT_NE(ReadFile(dir + "/err").find("--key"), std::string::npos);
}
