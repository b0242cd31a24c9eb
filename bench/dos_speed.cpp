// The effect's speed on DOS: EFFECT.COM in DOSBox at fixed cycles (the core
// counts one cycle per instruction, so emulated time is exact however busy the
// host is), and its last frame against the host build's.
#include <stdio.h>
#include <string.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include "bench/dos_speed.h"
#include "bench/paths.h"
#include "effects/stage.h"
#include "machine/vpc/vpc.h"
#include "session/key_script.h"
#include "tests/machine/dos/dosbox_harness.h"
#include "video/vga.h"

// The machine this program runs on.
static Vpc Machine;

// The BIOS tick: 1,193,182 / 65,536 per second.
const double TicksPerSecond = 1193182.0 / 65536.0;

static std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

DosSpeed MeasureDosSpeed(int cycles)
{
    DosRunSetup setup;
    setup.name = "bench-effect-" + std::to_string(cycles);
    setup.files = {BuildPath("bench/EFFECT.COM")};
    setup.commands = {"EFFECT.COM"};
    setup.cycles = cycles;
    setup.timeoutSeconds = 120;
    DosRun run = RunInDosBox(setup);
    DosSpeed speed;
    std::istringstream line(ScreenText(run.cells));
    std::string frames, ticks, drawn;
    uint32_t frameCount = 0, tickCount = 0, drawnCount = 0;
    if (!run.failure.empty() || run.exitCode != 0 ||
        !(line >> frames >> frameCount >> ticks >> tickCount >> drawn >> drawnCount) || frames != "FRAMES" ||
        tickCount == 0) {
        speed.failure = "EFFECT.COM at " + std::to_string(cycles) + " cycles gave no result:\n" + run.Describe();
        return speed;
    }
    speed.fps = frameCount / (tickCount / TicksPerSecond);
    std::vector<uint8_t> font = ReadBytes(run.folder + "/c/FONT.BIN");
    std::vector<uint8_t> picture = ReadBytes(run.folder + "/c/FRAME.BIN");
    speed.sameAsHost = font.size() == 2048 && picture.size() == 64000 && HostPicture(drawnCount, font) == picture;
    return speed;
}

std::vector<uint8_t> HostPicture(uint32_t frames, const std::vector<uint8_t>& font)
{
    VpcPowerOn(Machine, VpcConfig{});
    SetUpGraphicsStage();
    // DOSBox's font in place of ours, so that the scroller's glyphs match too.
    memcpy(VpcMemory() + Linear(RomFont.segment, RomFont.offset), font.data(), font.size());
    int64_t first = VgaFrameAt(VpcNow()) + 1;
    std::vector<uint8_t> picture;
    VpcOnRetrace([&](int64_t frame) {
        if (frame == first + frames - 1)
            picture.assign(VpcFrameBuffer(), VpcFrameBuffer() + 64000);
    });
    // The key ends the loop in the frame after the one kept.
    ScriptKey(VgaFrameStart(first + frames - 1) + NsPerMs, KeyStroke{Key::Space, 0});
    RunStageEffect();
    return picture;
}
