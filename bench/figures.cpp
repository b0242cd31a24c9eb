// bench/run's figures, one line each as `NAME: VALUE UNIT`, measured in one run so
// that each ratio compares programs on the same machine, run in turns close in
// time. What cannot be measured is said on stderr, and the exit code is then 1.
#include <math.h>
#include <stdio.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "bench/cpu_use.h"
#include "bench/dos_speed.h"
#include "bench/opl_floor.h"
#include "bench/paths.h"

static int Failures;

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

static double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// A ratio measured once a turn: its median, and its spread (the largest less the
// smallest), which says how far one turn can be trusted.
static void PrintRatio(const char* name, const std::vector<double>& ratios, int decimals)
{
    Print(name, Median(ratios), "x", decimals);
    auto range = std::minmax_element(ratios.begin(), ratios.end());
    Print((std::string(name) + "_spread").c_str(), *range.second - *range.first, "x", decimals);
}

// The window, DOSBox running INTRO.COM and the FM core's floor, each alone for the
// same seconds. The machine's load drifts, and one run of 20 s can be 15% off the
// next: they take turns four times, in one order and then the other (so that a
// steady drift weighs on all alike), and each ratio compares the runs of one turn.
static void ReportWindowCpu(const std::string& trace)
{
    const double Seconds = 20;
    const int Turns = 4;
    std::vector<double> host, dosbox, floor, wakeUps, vsDosBox, vsFloor;
    for (int turn = 0; turn < Turns; ++turn) {
        std::string name = "turn" + std::to_string(turn + 1);
        ProgramCpu window, dos;
        double fm = -1;
        std::vector<std::function<void()>> runs = {
            [&] { window = MeasureWindowCpu(Seconds, name); },
            [&] { dos = MeasureDosBoxCpu(Seconds, name); },
            [&] { fm = OplFloorSeconds(trace, Seconds); },
        };
        if (turn % 2)
            std::reverse(runs.begin(), runs.end());
        for (auto& run : runs)
            run();
        if (!window.failure.empty() || !dos.failure.empty() || window.seconds <= 0 || dos.seconds <= 0 || fm <= 0) {
            Fail("turn " + std::to_string(turn + 1) + " of the window runs: " +
                 (!window.failure.empty() ? window.failure
                  : !dos.failure.empty()  ? dos.failure
                                          : std::string("no CPU time measured")));
            return;
        }
        host.push_back(window.seconds);
        dosbox.push_back(dos.seconds);
        floor.push_back(fm);
        wakeUps.push_back(window.wakeUps);
        vsDosBox.push_back(window.seconds / dos.seconds);
        vsFloor.push_back(window.seconds / fm);
    }
    Print("host_window_cpu_seconds", Median(host), "s", 3);
    Print("dosbox_cpu_seconds", Median(dosbox), "s", 3);
    Print("opl_floor_cpu_seconds", Median(floor), "s", 3);
    PrintRatio("host_vs_dosbox_cpu_ratio", vsDosBox, 3);
    PrintRatio("host_vs_opl_floor_ratio", vsFloor, 2);
    Print("host_window_wakeups_per_second", Median(wakeUps), "/s", 0);
}

// What the inspector's panel costs: the window's CPU with the panel closed and open
// (each alone for the same seconds, in turns, as above), and a whole headless run and
// a video of a short run without and with --inspect, the better of two each. The
// headless run without shots pays only for following the trace; the video draws the
// panel into every frame and encodes a picture half as wide again.
static void ReportInspectorCost()
{
    const double Seconds = 20;
    const int Turns = 2;
    std::vector<double> closed, open, ratios;
    for (int turn = 0; turn < Turns; ++turn) {
        std::string name = "panel" + std::to_string(turn + 1);
        ProgramCpu without, with;
        std::vector<std::function<void()>> runs = {
            [&] { without = MeasureWindowCpu(Seconds, name + "-closed"); },
            [&] { with = MeasureWindowCpu(Seconds, name + "-open", {"--inspect"}); },
        };
        if (turn % 2)
            std::reverse(runs.begin(), runs.end());
        for (auto& run : runs)
            run();
        if (!without.failure.empty() || !with.failure.empty() || without.seconds <= 0 || with.seconds <= 0) {
            Fail("the window runs with the panel: " + (!without.failure.empty() ? without.failure
                                                      : !with.failure.empty()  ? with.failure
                                                                                : std::string("no CPU time measured")));
            return;
        }
        closed.push_back(without.seconds);
        open.push_back(with.seconds);
        ratios.push_back(with.seconds / without.seconds);
    }
    Print("window_panel_closed_cpu_seconds", Median(closed), "s", 3);
    Print("window_panel_open_cpu_seconds", Median(open), "s", 3);
    PrintRatio("window_panel_open_vs_closed_ratio", ratios, 3);

    const std::string video = RunFolder() + "/headless/panel.mp4";
    const struct {
        const char* name;
        std::vector<std::string> options;
    } runs[] = {
        {"headless_run", {"--headless", "--seed", "1"}},
        {"headless_inspect_run", {"--headless", "--seed", "1", "--inspect"}},
        {"video_run", {"--video", video, "--seed", "1", "--key", "3"}},
        {"video_inspect_run", {"--video", video, "--seed", "1", "--key", "3", "--inspect"}},
    };
    for (const auto& run : runs) {
        RunTimes best;
        for (int i = 0; i < 2; ++i) {
            RunTimes times = MeasureHeadlessRun(run.options, run.name);
            if (times.cpu > 0 && (best.cpu < 0 || times.cpu < best.cpu))
                best = times;
        }
        if (best.cpu <= 0) {
            Fail(std::string(run.name) + " failed (see " + RunFolder() + "/headless)");
            continue;
        }
        Print((std::string(run.name) + "_cpu_seconds").c_str(), best.cpu, "s", 3);
        Print((std::string(run.name) + "_wall_seconds").c_str(), best.wall, "s", 3);
    }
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
    ReportWindowCpu(trace);
    ReportInspectorCost();
    ReportDosSpeeds();
    return Failures == 0 ? 0 : 1;
}
