// bench/run's figures, one line each as `NAME: VALUE UNIT`, measured in one run so
// that each ratio compares programs on the same machine at the same time. What
// cannot be measured is said on stderr, and the exit code is then 1.
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include "bench/figures.h"

static int Failures;

std::string BuildPath(const std::string& relative)
{
    return std::string(BUILD_DIR) + "/" + relative;
}

std::string RunFolder()
{
    return BuildPath("bench/runs");
}

static void Print(const char* name, double value, const char* unit, int decimals)
{
    printf("%s: %.*f %s\n", name, decimals, value, unit);
    fflush(stdout);
}

static void Fail(const std::string& message)
{
    fprintf(stderr, "bench: %s\n", message.c_str());
    ++Failures;
}

static std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The file's size, and the bytes of the logo, its palettes and the song in it.
static void ReportIntroComSize()
{
    struct stat file;
    if (stat(BuildPath("INTRO.COM").c_str(), &file) != 0) {
        Fail("no INTRO.COM in the build");
        return;
    }
    Print("intro_com_bytes", file.st_size, "bytes", 0);
    const std::set<std::string> assets = {"LogoImage", "LogoPalette", "LogoPaletteRef", "SongModule"};
    std::istringstream symbols(CommandOutput("nm -S " + BuildPath("machine/dos/INTRO.elf")));
    long assetBytes = 0;
    std::string line;
    while (std::getline(symbols, line)) {
        std::istringstream fields(line);
        std::string address, size, kind, name;
        if (fields >> address >> size >> kind >> name && assets.count(name))
            assetBytes += std::stol(size, nullptr, 16);
    }
    Print("intro_com_asset_bytes", static_cast<double>(assetBytes), "bytes", 0);
}

// Google Benchmark's CPU time of one frame, from its CSV line "EffectFrame",...
static void ReportEffectFrame()
{
    std::string csv = CommandOutput(BuildPath("bench/effect_frame_bench") +
                                    " --benchmark_filter=^EffectFrame$ --benchmark_format=csv 2>/dev/null");
    size_t at = csv.find("\"EffectFrame\",");
    double iterations = 0, realTime = 0, cpuTime = 0;
    if (at == std::string::npos || sscanf(csv.c_str() + at, "\"EffectFrame\",%lf,%lf,%lf", &iterations, &realTime, &cpuTime) != 3) {
        Fail("effect_frame_bench gave no EffectFrame line");
        return;
    }
    Print("effect_frame_ns", cpuTime, "ns", 0);
}

static void ReportDosSpeeds()
{
    double worstCyclesPerFrame = 0;
    for (int cycles : {1000, 2000, 5000, 10000}) {
        DosSpeed speed = MeasureDosSpeed(cycles);
        if (!speed.failure.empty()) {
            Fail(speed.failure);
            continue;
        }
        if (!speed.sameAsHost)
            Fail("EFFECT.COM at " + std::to_string(cycles) + " cycles left a picture unlike the host build's");
        Print(("dos_fps_at_" + std::to_string(cycles) + "_cycles").c_str(), speed.fps, "fps", 1);
        worstCyclesPerFrame = fmax(worstCyclesPerFrame, cycles / speed.fps);
    }
    // Frames per second grow in proportion to the cycles.
    if (worstCyclesPerFrame > 0)
        Print("dos_min_cycles_70fps", ceil(worstCyclesPerFrame * 70), "cycles", 0);
}

int main()
{
    std::filesystem::create_directories(RunFolder());
    const std::string trace = RunFolder() + "/headless.trace";
    ReportIntroComSize();
    ReportEffectFrame();
    std::string failure;
    double factor = HeadlessRealtimeFactor(trace, failure);
    if (factor > 0)
        Print("headless_realtime_factor", factor, "x", 1);
    else
        Fail(failure);
    const double windowSeconds = 20;
    WindowCpu window = MeasureWindowCpu(windowSeconds, trace);
    if (!window.failure.empty() || window.host <= 0 || window.dosbox <= 0 || window.oplFloor <= 0) {
        Fail(window.failure.empty() ? "no CPU time from the window runs" : window.failure);
    } else {
        Print("host_window_cpu_seconds", window.host, "s", 3);
        Print("dosbox_cpu_seconds", window.dosbox, "s", 3);
        Print("opl_floor_cpu_seconds", window.oplFloor, "s", 3);
        Print("host_vs_dosbox_cpu_ratio", window.host / window.dosbox, "x", 3);
        Print("host_vs_opl_floor_ratio", window.host / window.oplFloor, "x", 2);
        Print("host_window_wakeups_per_second", window.hostWakeUps, "/s", 0);
    }
    ReportDosSpeeds();
    return Failures == 0 ? 0 : 1;
}
