// End-to-end tests of the DOS build on a second PC: QEMU, with SeaBIOS, its VGA
// BIOS and its OPL2 model, booting the test loader. QEMU's VGA has no timed
// retrace (its status bit flips as it is read), so the fades and the graphics
// stage run unthrottled there: these tests prove the services and devices, and
// the DOSBox tests the timing.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/machine/dos/dosbox_harness.h"
#include "tests/machine/dos/qemu/qemu_harness.h"
#include "tests/support/commands.h"

static const std::string HostFolder = std::string(BUILD_DIR) + "/tests/machine/dos/qemu/runs/host";

#define SKIP_WITHOUT_QEMU()                                                   \
    do {                                                                      \
        std::string missing = MissingQemu();                                  \
        if (!missing.empty())                                                 \
            GTEST_SKIP() << "not installed: " << missing;                     \
    } while (0)


static std::string ScreenRows(const TextScreen& screen)
{
    std::string text;
    for (int row = 1; row <= 25 && screen.cells.size() == 2000; row++)
        text += screen.Row(row) + "\n";
    return text;
}

// The interrupt numbers the loader found changed after the program, in hex.
static std::string VectorsLeftChanged(const QemuRun& run)
{
    std::ostringstream out;
    for (int number : run.changedVectors)
        out << std::hex << number << " ";
    return out.str();
}

// Every check passes but one that QEMU cannot promise: "bios wait" times two BIOS
// waits in timer ticks, and on a busy host QEMU's clocks drift apart now and then
// (about one run in ten with three other busy processes on two cores). QEMU proves
// the services and the devices; the timing is DOSBox's to prove, where the same
// check must pass.
TEST(QemuBoundary, ProbePassesEveryCheckOnQemusBios)
{
    SKIP_WITHOUT_QEMU();
    QemuRunSetup setup;
    setup.name = "probe";
    setup.command = "PROBE.COM";
    setup.timeoutSeconds = 90;
    QemuRun run = RunInQemu(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    int failed = 0, timing = 0;
    for (int row = 1; row <= 25; ++row) {
        std::string line = run.screen.Row(row);
        failed += line.rfind("FAIL", 0) == 0;
        timing += line.rfind("FAIL bios wait", 0) == 0;
    }
    EXPECT_EQ(run.exitCode, failed) << run.Describe();
    EXPECT_EQ(failed, timing) << "failed checks are marked FAIL\n" << run.Describe();
    EXPECT_EQ(run.screen.Row(1).rfind("ok", 0), 0u) << run.Describe();
    EXPECT_EQ(VectorsLeftChanged(run), "");
}

// The loader is no DOS: a function it does not provide (SAVESCR.COM creates a
// file, 3Ch) is refused on the screen and the debug console, and QEMU ends with
// the refusal's own status rather than a program's exit code.
TEST(QemuLoader, RefusesAServiceItDoesNotProvide)
{
    SKIP_WITHOUT_QEMU();
    QemuRunSetup setup;
    setup.name = "refused";
    setup.command = "SAVESCR.COM";
    setup.timeoutSeconds = 60;
    QemuRun run = RunInQemu(setup);
    EXPECT_FALSE(run.hung) << run.Describe();
    EXPECT_EQ(run.refusal, "INT 21h function 3ch is not provided") << run.Describe();
    EXPECT_EQ(run.status, QemuStatusFor(LoaderRefusedCode));
    EXPECT_EQ(run.exitCode, -1);
}

// A run that does not end in time is stopped and reported as a hang, with a
// screendump of where it stood: here the graphics stage, which no key ends.
TEST(QemuHarness, ReportsARunThatDoesNotEndAsAHang)
{
    SKIP_WITHOUT_QEMU();
    QemuRunSetup setup;
    setup.name = "hang";
    setup.steps = {QemuAwaitMode(0x13, 60000)};
    setup.timeoutSeconds = 20;
    QemuRun run = RunInQemu(setup);
    EXPECT_TRUE(run.hung);
    EXPECT_EQ(run.failure.rfind("hang", 0), 0u) << run.failure;
    EXPECT_EQ(run.exitCode, -1);
    ASSERT_EQ(run.screendumps.size(), 1u) << run.Describe();
    RgbImage frame;
    ASSERT_TRUE(ReadPpm(run.screendumps[0], frame));
    // QEMU's VGA shows mode 13h's 320x200 doubled both ways.
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 400);
}

// The host build's view of the same run: its text screen at the end and a frame
// of the graphics stage.
struct HostRun {
    std::vector<uint16_t> cells;
    int column = 0;
    int row = 0;
    IndexedImage frame;
};

static HostRun RunHost(uint32_t seed)
{
    std::filesystem::create_directories(HostFolder);
    std::string dump = HostFolder + "/screen.txt", shot = HostFolder + "/frame.png";
    std::string command = "timeout 120 " + std::string(INTRO_BINARY) + " --headless --seed " + std::to_string(seed) +
                          " --key 3 --shot 2.5:" + shot + " --text-dump " + dump;
    HostRun host;
    std::string output = CommandOutput(command);
    EXPECT_TRUE(ReadTextDump(dump, host.cells, host.column, host.row)) << command << "\n" << output;
    EXPECT_TRUE(ReadIndexedPng(shot, host.frame)) << command << "\n" << output;
    return host;
}

// A cell of a text screen as the DOSBox harness and ReadTextDump keep it:
// character low, attribute high.
static std::vector<uint16_t> MemoryOrder(const TextScreen& screen)
{
    std::vector<uint16_t> cells;
    for (uint16_t cell : screen.cells)
        cells.push_back(static_cast<uint16_t>(cell >> 8 | (cell & 0xFF) << 8));
    return cells;
}

// The whole intro on QEMU: mode 13h with the host build's logo in the host's
// colours, the OPL2 playing, a key ending the graphics stage, and the host build's
// text screen and cursor at the end, exit code 0, no vector left changed.
// The final screen is the same for every seed and key time (the typer corrects
// each typo it makes), so it is compared whole; the seed only changes what the
// screen shows while the credits are typed.
TEST(QemuIntro, RunsThroughAsTheHostBuildDoes)
{
    SKIP_WITHOUT_QEMU();
    QemuRunSetup setup;
    setup.name = "intro";
    setup.seedGiven = true;
    setup.seed = 1;
    setup.steps = {QemuAwaitMode(0x13, 60000), QemuWait(1500), QemuScreendump(), QemuKey("spc")};
    QemuRun run = RunInQemu(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(VectorsLeftChanged(run), "") << run.Describe();

    HostRun host = RunHost(setup.seed);
    ASSERT_EQ(host.frame.width, 320) << "the host frame at 2.5 s is not mode 13h";
    ASSERT_EQ(run.screendumps.size(), 1u);
    RgbImage frame;
    ASSERT_TRUE(ReadPpm(run.screendumps[0], frame));
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 400);

    // The logo's own pixels (colours 1-88; the ribbons pass behind it, the scroller
    // runs below it). QEMU widens a 6-bit DAC level c to (c << 2) | (c >> 4), the
    // host's PNG to round(c * 255 / 63): up to 3 apart at 8 bits, and both give c
    // back exactly when shifted right by 2, so the 6-bit levels must be equal.
    int logoPixels = 0, logoDifferences = 0;
    for (int y = 40; y <= 124; ++y) {
        for (int x = 61; x <= 242; ++x) {
            uint8_t index = host.frame.pixels[y * 320 + x];
            if (index < 1 || index > 88)
                continue;
            ++logoPixels;
            bool same = true;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    for (int component = 0; component < 3; ++component)
                        same = same && frame.pixels[((2 * y + dy) * 640 + 2 * x + dx) * 3 + component] >> 2 ==
                                           host.frame.palette[3 * index + component] >> 2;
            logoDifferences += !same;
        }
    }
    EXPECT_GT(logoPixels, 5000);
    EXPECT_EQ(logoDifferences, 0);

    // The music starts with the intro; a tenth of full scale is far above any
    // rounding noise of a silent OPL2.
    EXPECT_GT(WavPeak(run.wav), 3276) << "QEMU's OPL2 recorded silence or next to it";

    std::vector<uint16_t> cells = MemoryOrder(run.screen);
    EXPECT_EQ(cells, host.cells) << "QEMU screen:\n" << ScreenRows(run.screen) << "host screen:\n"
                                 << ScreenText(host.cells);
    EXPECT_EQ(run.screen.column, host.column);
    EXPECT_EQ(run.screen.row, host.row);
}

// Ctrl-Break: the real key during the graphics stage (QEMU's keyboard sends
// Ctrl+Pause as the Break code E0 46, and SeaBIOS raises INT 1Bh for it), and, as
// on DOSBox, BREAKIN.COM raising INT 1Bh in the graphics stage and while the
// credits are typed. Each ends with 255, "^C" where the console stood and the
// vectors as the intro found them (BREAKIN.COM: 254 when not, 253 when INTRO.COM
// did not start; the loader reports any vector left changed).
struct BreakCase {
    const char* name;
    const char* command;
    int wait;        // milliseconds in mode 13h before the key
    const char* key;
    int firstCaretColumn;
    int lastCaretColumn;
};

static const BreakCase BreakCases[] = {
    {"ctrl-break-key", "INTRO.COM", 1000, "ctrl-pause", 1, 1},
    // BREAKIN.COM breaks in three seconds after its start: the key waits past it.
    {"break", "BREAKIN.COM", 3500, "spc", 1, 1},
    // 40 ticks after text mode returns: the credits run from column 19 to 62.
    {"break-typer", "BREAKIN.COM T40", 1000, "spc", 19, 63},
};

TEST(QemuIntro, CtrlBreakEndsWithCode255AndVectorsRestored)
{
    SKIP_WITHOUT_QEMU();
    for (const BreakCase& test : BreakCases) {
        SCOPED_TRACE(test.name);
        QemuRunSetup setup;
        setup.name = test.name;
        setup.command = test.command;
        setup.steps = {QemuAwaitMode(0x13, 60000), QemuWait(test.wait), QemuKey(test.key)};
        QemuRun run = RunInQemu(setup);
        ASSERT_EQ(run.failure, "") << run.Describe();
        EXPECT_EQ(run.exitCode, 255) << run.Describe();
        int caret = 0;
        for (int column = 1; column < 80 && !caret; ++column)
            if (run.screen.Character(column, 1) == '^' && run.screen.Character(column + 1, 1) == 'C')
                caret = column;
        EXPECT_GE(caret, test.firstCaretColumn) << run.Describe();
        EXPECT_LE(caret, test.lastCaretColumn) << run.Describe();
        EXPECT_EQ(run.screen.column, 1);
        EXPECT_EQ(run.screen.row, 2);
        EXPECT_EQ(VectorsLeftChanged(run), "") << run.Describe();
    }
}

// The typos come from the seed, which the loader sets as the BIOS tick count the
// intro reads at its start, as the host build's --seed does. Every credits line
// with a typo on it that QEMU shows while it is typed must be one the host build
// shows for the same seed: the times differ (QEMU's BIOS waits, its unthrottled
// stages), the typing's course does not. Seed 2 makes two typos that each stay
// for about half a second.
TEST(QemuIntro, TypesTheHostBuildsTyposForTheSameSeed)
{
    SKIP_WITHOUT_QEMU();
    const uint32_t seed = 2;
    QemuRunSetup setup;
    setup.name = "typos";
    setup.seedGiven = true;
    setup.seed = seed;
    setup.steps = {QemuAwaitMode(0x13, 60000), QemuKey("spc"), QemuAwaitMode(0x03, 60000), QemuSampleScreens(30000)};
    QemuRun run = RunInQemu(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    EXPECT_EQ(run.exitCode, 0) << run.Describe();

    // The host build's credits line every 10 ms, from before they start to past
    // their end: each of its states lasts at least one 20 ms wait.
    std::string folder = HostFolder + "/typos";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string command = "timeout 120 " + std::string(INTRO_BINARY) + " --headless --seed " + std::to_string(seed) +
                          " --key 3";
    const int firstShot = 500, lastShot = 1800; // hundredths of a second
    for (int shot = firstShot; shot <= lastShot; shot++)
        command += " --shot " + std::to_string(shot / 100) + "." + (shot % 100 < 10 ? "0" : "") +
                   std::to_string(shot % 100) + ":" + folder + "/" + std::to_string(shot) + ".png";
    std::string output = CommandOutput(command);
    std::vector<std::string> hostLines;
    std::string finalLine;
    for (int shot = firstShot; shot <= lastShot; shot++) {
        TextScreen screen;
        if (ReadTextScreen(folder + "/" + std::to_string(shot) + ".txt", screen))
            hostLines.push_back(finalLine = screen.Row(1));
    }
    ASSERT_FALSE(hostLines.empty()) << command << "\n" << output;
    EXPECT_EQ(finalLine, run.screen.Row(1)) << "the host run did not reach the end of the credits";

    // A line with a typo is one that is not a beginning of the finished line.
    auto HasTypo = [&](const std::string& line) { return finalLine.compare(0, line.size(), line) != 0; };
    int hostTypoLines = 0, qemuTypoLines = 0;
    for (const std::string& line : hostLines)
        hostTypoLines += HasTypo(line);
    ASSERT_GT(hostTypoLines, 0) << "seed " << seed << " makes no typo on the host build";
    for (const TextScreen& screen : run.screens) {
        if (screen.cells.size() != 2000 || !HasTypo(screen.Row(1)))
            continue;
        ++qemuTypoLines;
        EXPECT_NE(std::find(hostLines.begin(), hostLines.end(), screen.Row(1)), hostLines.end())
            << "QEMU showed a typo the host build never shows for seed " << seed << ":\n" << screen.Row(1);
    }
    EXPECT_GT(qemuTypoLines, 0) << run.screens.size() << " screens read during the credits showed no typo";
}
