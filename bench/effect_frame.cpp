// How long one frame of the graphics stage takes on the virtual PC: the ribbons'
// dots and the ring's 76 new points, the 24 cell erases and 23 glyphs of the
// scroller and the colour pulse, in the order the effect loop runs them, without
// the retrace wait.
#include <benchmark/benchmark.h>
#include <string.h>
#include "effects/logo.h"
#include "effects/scroller.h"
#include "effects/stage.h"
#include "machine/vpc/vpc.h"

// The machine this program runs on.
static Vpc Machine;

static void StartGraphicsStage()
{
    VpcPowerOn(Machine, VpcConfig{});
    // The shipped palette: an earlier benchmark's colour pulse may have changed it.
    memcpy(LogoPalette, LogoPaletteRef, PaletteBytes);
    SetUpGraphicsStage();
}

static void EffectFrame(benchmark::State& state)
{
    StartGraphicsStage();
    StartRibbons(StageStrides);
    ResetScroller();
    for (auto _ : state) {
        ++FrameCount;
        DrawRibbons();
        AdvanceRibbons();
        UpdateScroller();
        UpdateColorPulse();
    }
    benchmark::DoNotOptimize(VpcFrameBuffer()[0]);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EffectFrame)->Unit(benchmark::kNanosecond);

// The ribbons alone: the dots of ten passes and the 76 new points of the ring.
static void RibbonPasses(benchmark::State& state)
{
    StartGraphicsStage();
    StartRibbons(StageStrides);
    for (auto _ : state) {
        DrawRibbons();
        AdvanceRibbons();
    }
    benchmark::DoNotOptimize(VpcFrameBuffer()[0]);
}
BENCHMARK(RibbonPasses)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
