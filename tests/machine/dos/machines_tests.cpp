// INTRO.COM on the PCs it may meet: no sound card, a slow 386 and a fast
// Pentium, too little memory. (Runs from other video modes are among the runs in a
// row of as_found_tests.cpp.)
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/machine/dos/dos_test_support.h"

// No OPL2 at 388h: the intro cannot tell, plays to nobody and runs through.
TEST(DosMachines, RunsThroughSilentWithoutASoundCard)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "no-sound-card";
    setup.soundCard = false;
    setup.files = {IntroCom};
    setup.commands = {"INTRO.COM"};
    setup.steps = KeyedRunSteps();
    setup.steps.insert(setup.steps.begin(), ToggleSoundStep());
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 1u);
    EXPECT_EQ(NotARunThrough(run.ends[0]), "");
    ASSERT_EQ(run.sounds.size(), 1u);
    EXPECT_EQ(WavPeak(run.sounds[0]), 0);
}

// The BIOS tick: 1,193,182 / 65,536 per second.
const double TicksPerSecond = 1193182.0 / 65536.0;

struct CpuSetting {
    const char* name;
    const char* cpuType;
    int cycles;         // emulated instructions a millisecond, fixed
    double minimumFps;
};

// About a 386SX (a thousand instructions a millisecond), and a fast Pentium.
// Both run at fixed cycles: DOSBox's normal core then counts one cycle an
// instruction and its clock is emulated, so the frames counted are the same
// however busy the host is. (At cycles=max DOSBox runs as many instructions as
// the host's load leaves it: 66.9 frames a second in one busy run of four, so
// that speed belongs to bench/run, not to a verdict.) At 1,000 cycles the intro
// misses a retrace now and then: 66 frames a second when last run, at 386_slow
// as at 386, where EFFECT.COM, the effect without the music's ticks, draws 73.
// The floor there keeps it from falling further (every other retrace would be
// 35). At 20,000, as the other DOSBox runs have it, it draws every retrace.
static const CpuSetting CpuSettings[] = {
    {"Slow386", "386_slow", 1000, 60.0},
    {"Pentium", "pentium_slow", 20000, 69.0},
};

class DosCpu : public ::testing::TestWithParam<CpuSetting> {};

void PrintTo(const CpuSetting& cpu, std::ostream* out) { *out << cpu.name; }

// The whole intro runs through, and its graphics stage draws a frame at every
// retrace where the CPU allows: FRAMES.COM counts the frames of 55 BIOS ticks.
// Both the ticks and the retraces come from DOSBox's emulated clock, so the
// host's load does not enter. Mode 13h refreshes at 70.09 Hz; the count may be
// one frame off at each end of the window (0.7 frames a second), and a stage that
// missed a retrace in ten would lose seven.
TEST_P(DosCpu, RunsThroughAndKeepsUpWithTheRetrace)
{
    SKIP_WITHOUT_DOS_TOOLS();
    const CpuSetting& cpu = GetParam();
    unsigned long phase = IntroMapAddress("ScrollPhase");
    ASSERT_NE(phase, 0u) << "ScrollPhase not in INTRO.map";
    DosRunSetup setup;
    setup.name = std::string("cpu-") + cpu.name;
    setup.cpuType = cpu.cpuType;
    setup.cycles = cpu.cycles;
    setup.files = {IntroCom, DosHelper("FRAMES")};
    std::ostringstream command;
    command << "FRAMES.COM " << std::hex << phase;
    setup.commands = {command.str()};
    // The count ends 65 ticks after mode 13h, 3.6 s of DOSBox's time, which may
    // run behind the host's on a busy machine: the key waits nearly three times
    // as long.
    setup.steps = {AwaitGraphicsStep(60000), WaitStep(10000), KeyStep("space")};
    setup.timeoutSeconds = 180;
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 1u);
    EXPECT_EQ(NotARunThrough(run.ends[0]), "");

    std::ifstream counts(run.folder + "/c/FRAMES.BIN", std::ios::binary);
    unsigned char bytes[4] = {};
    ASSERT_TRUE(counts.read(reinterpret_cast<char*>(bytes), 4)) << "FRAMES.COM wrote no counts";
    int frames = bytes[0] | bytes[1] << 8, ticks = bytes[2] | bytes[3] << 8;
    ASSERT_EQ(ticks, 55) << "the graphics stage ended before the count did";
    double fps = frames * TicksPerSecond / ticks;
    printf("%s at %d cycles: %d frames in %d ticks, %.2f frames a second\n", cpu.cpuType, cpu.cycles, frames,
           ticks, fps);
    EXPECT_GE(fps, cpu.minimumFps);
    EXPECT_LE(fps, 71.2);
}

INSTANTIATE_TEST_SUITE_P(Settings, DosCpu, ::testing::ValuesIn(CpuSettings),
                         [](const ::testing::TestParamInfo<CpuSetting>& info) { return std::string(info.param.name); });

// How many KiB INTRO.COM asks for: its 64 KiB segment and a copy of the file,
// which its depacker makes after it, rounded up.
static int NeededKiB()
{
    struct stat file;
    if (stat(IntroCom.c_str(), &file) != 0)
        return 0;
    long paragraphs = 0x1000 + (0x100 + file.st_size + 15) / 16;
    return static_cast<int>((paragraphs + 63) / 64);
}

// How many rows of the screen read exactly `line`.
static int RowsReading(const std::vector<uint16_t>& cells, const std::string& line)
{
    std::istringstream rows(ScreenText(cells));
    int found = 0;
    for (std::string row; std::getline(rows, row);)
        found += row == line;
    return found;
}

// With too little memory the intro says in one line how much it needs and exits
// with 1; with exactly that much it runs through. HOLDMEM.COM holds the rest of
// memory and passes the intro's exit code on (LOADFIX's own code would hide it).
TEST(DosMachines, SaysHowMuchMemoryItNeeds)
{
    SKIP_WITHOUT_DOS_TOOLS();
    int needed = NeededKiB();
    ASSERT_GT(needed, 64);
    std::string message = "Not enough free memory: the intro needs " + std::to_string(needed) + " KiB.";
    DosRunSetup setup;
    setup.name = "memory";
    setup.files = {IntroCom, DosHelper("HOLDMEM")};
    setup.commands = {"HOLDMEM.COM 32", "HOLDMEM.COM " + std::to_string(needed - 1),
                      "HOLDMEM.COM " + std::to_string(needed)};
    setup.steps = KeyedRunSteps();
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(setup.commands[i]);
        const DosCommandEnd& end = run.ends[i];
        EXPECT_EQ(end.exitCode, 1) << "252: HOLDMEM.COM could not arrange the memory\n" << run.Describe();
        EXPECT_EQ(RowsReading(end.cells, message), i + 1) << message << "\n" << ScreenText(end.cells);
        EXPECT_EQ(end.cursorColumn, 1);
    }
    EXPECT_EQ(NotARunThrough(run.ends[2]), "") << "252: HOLDMEM.COM could not arrange the memory";
}
