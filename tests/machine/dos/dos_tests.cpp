// End-to-end tests of the DOS build: INTRO.COM and a probe of the machine
// boundary run in DOSBox, compared with what the host build does.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/machine/dos/dos_test_support.h"

static const std::string HostFolder = std::string(BUILD_DIR) + "/tests/machine/dos/runs/host";

// The code before the CPU check must run on an 8086 and a 286, to tell their
// users that a 386 is needed: no operand or address size prefixes, no 386 opcodes.
TEST(DosStartup, CodeBeforeTheCpuCheckRunsOnAn8086)
{
    unsigned long checked = IntroMapAddress("CpuChecked");
    ASSERT_GT(checked, 0x100u) << "CpuChecked not in INTRO.map";
    std::string listing = CommandOutput("objdump -D -b binary -m i8086 --stop-address=" + std::to_string(checked - 0x100) +
                              " " + std::string(BUILD_DIR) + "/machine/dos/INTRO.RAW");
    ASSERT_NE(listing.find("pushf"), std::string::npos) << listing;
    for (const char* forbidden : {"(bad)", "%e", "data32", "addr32", "movz", "movs", "pusha", "push   $"})
        EXPECT_EQ(listing.find(forbidden), std::string::npos) << forbidden << " in\n" << listing;
}

TEST(DosBoundary, ProbePassesEveryCheckInDosBox)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "probe";
    setup.files = {DosHelper("PROBE")};
    setup.commands = {"PROBE.COM"};
    setup.timeoutSeconds = 60;
    DosRun run = RunInDosBox(setup);
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.exitCode, 0) << "failed checks are marked FAIL\n" << run.Describe();
}

// A run that does not end in time is stopped and reported as a hang, with a
// screenshot of where it stood: here the graphics stage, which no key ends.
TEST(DosHarness, ReportsARunThatDoesNotEndAsAHang)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "hang";
    setup.files = {IntroCom};
    setup.commands = {"INTRO.COM"};
    setup.steps = {AwaitGraphicsStep(20000)};
    setup.timeoutSeconds = 8;
    DosRun run = RunInDosBox(setup);
    EXPECT_TRUE(run.hung);
    EXPECT_EQ(run.failure.rfind("hang", 0), 0u) << run.failure;
    EXPECT_EQ(run.exitCode, -1);
    ASSERT_EQ(run.screenshots.size(), 1u);
    IndexedImage frame;
    ASSERT_TRUE(ReadIndexedPng(run.screenshots[0], frame));
    EXPECT_EQ(frame.width, 320);
}

// The host build's view of the same run: its text screen at the end, a frame of
// the graphics stage and the loudest sample of its sound.
struct HostRun {
    std::vector<uint16_t> cells;
    int column = 0;
    int row = 0;
    IndexedImage frame;
    int peak = -1;
};

static HostRun RunHost()
{
    std::filesystem::create_directories(HostFolder);
    std::string dump = HostFolder + "/screen.txt", shot = HostFolder + "/frame.png", wav = HostFolder + "/sound.wav";
    // A host build that never ends must not hold up the test.
    std::string command = "timeout 120 " + std::string(INTRO_BINARY) + " --headless --key 3 --shot 2.5:" + shot + " --wav " + wav +
                          " --text-dump " + dump;
    HostRun host;
    std::string output = CommandOutput(command);
    EXPECT_TRUE(ReadTextDump(dump, host.cells, host.column, host.row)) << command << "\n" << output;
    EXPECT_TRUE(ReadIndexedPng(shot, host.frame)) << command << "\n" << output;
    host.peak = WavPeak(wav);
    return host;
}

static std::string CellDifferences(const std::vector<uint16_t>& dos, const std::vector<uint16_t>& host)
{
    std::ostringstream out;
    int shown = 0;
    for (size_t i = 0; i < dos.size() && i < host.size() && shown < 10; ++i) {
        if (dos[i] != host[i]) {
            out << "cell " << i % 80 + 1 << "," << i / 80 + 1 << ": DOS " << std::hex << dos[i] << " host "
                << host[i] << std::dec << "\n";
            ++shown;
        }
    }
    return out.str();
}

// The 6-bit DAC colour of a palette entry, from either tool's 8-bit expansion.
static int Dac(const IndexedImage& image, int index, int component)
{
    return image.palette[3 * index + component] >> 2;
}

// The whole intro: it fades, shows the graphics stage in mode 13h with the host
// build's picture and palette, plays sound when the host does, and leaves the host
// build's text screen with exit code 0. The Ctrl of the screenshot ends the
// graphics stage without buffering a keystroke (the ribbons' wipe keeps the
// palette, so the frame is still the effect's); the space after it is the key
// that the text stage reads.
TEST(DosIntro, RunsThroughAsTheHostBuildDoes)
{
    SKIP_WITHOUT_DOS_TOOLS();
    DosRunSetup setup;
    setup.name = "intro";
    setup.files = {IntroCom};
    setup.commands = {"INTRO.COM"};
    setup.steps = {ToggleSoundStep(), AwaitGraphicsStep(20000), WaitStep(1000), ScreenshotStep(),
                   ToggleSoundStep(), KeyStep("space")};
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    EXPECT_EQ(run.exitCode, 0) << run.Describe();

    ASSERT_FALSE(run.screenshots.empty());
    IndexedImage frame;
    ASSERT_TRUE(ReadIndexedPng(run.screenshots.back(), frame));
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);

    HostRun host = RunHost();
    ASSERT_EQ(host.frame.width, 320) << "the host frame at 2.5 s is not mode 13h";

    // Everything that stands still on the graphics screen: the palette (but the
    // pulsing scroller colour 201) and the logo's own pixels.
    int paletteDifferences = 0;
    for (int index = 0; index < 256; ++index) {
        for (int component = 0; component < 3 && index != 201; ++component)
            paletteDifferences += Dac(frame, index, component) != Dac(host.frame, index, component);
    }
    EXPECT_EQ(paletteDifferences, 0);
    int logoDifferences = 0;
    for (int y = 40; y <= 124; ++y) {
        for (int x = 61; x <= 242; ++x) {
            uint8_t expected = host.frame.pixels[y * 320 + x];
            logoDifferences += expected >= 1 && expected <= 88 && frame.pixels[y * 320 + x] != expected;
        }
    }
    EXPECT_EQ(logoDifferences, 0);

    ASSERT_EQ(run.sounds.size(), 1u);
    if (host.peak > 0) {
        EXPECT_GT(WavPeak(run.sounds[0]), 0) << "the host build plays sound; DOSBox recorded silence";
    }

    EXPECT_EQ(run.cells, host.cells) << CellDifferences(run.cells, host.cells) << "DOS screen:\n"
                                     << ScreenText(run.cells) << "host screen:\n"
                                     << ScreenText(host.cells);
    EXPECT_EQ(run.cursorColumn, host.column);
    EXPECT_EQ(run.cursorRow, host.row);
}
