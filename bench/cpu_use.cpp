// CPU time of whole programs: the host build in a window and DOSBox running
// INTRO.COM, each alone on a virtual display, and a headless run against the
// virtual time it covers.
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include "bench/cpu_use.h"
#include "bench/paths.h"
#include "tests/support/child_process.h"

// DOSBox as the README runs INTRO.COM: the normal core at a fixed 20,000 cycles,
// sound on (through SDL's silent driver, as for the host program).
static std::string WriteDosBoxConfig(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/c");
    std::filesystem::copy_file(BuildPath("INTRO.COM"), folder + "/c/INTRO.COM",
                               std::filesystem::copy_options::overwrite_existing);
    std::string path = folder + "/dosbox.conf";
    std::ofstream out(path);
    out << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
        << "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
        << "[cpu]\ncore=normal\ncputype=386\ncycles=fixed 20000\n"
        << "[mixer]\nnosound=false\nrate=44100\n"
        << "[sblaster]\nsbtype=sb16\noplmode=auto\n"
        << "[autoexec]\nmount c \"" << folder << "/c\"\nc:\nINTRO.COM\n";
    return path;
}

// How many times the program's threads have gone to sleep and been woken: their
// voluntary context switches, all threads counted.
static long WakeUps(pid_t pid)
{
    long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// Runs `argv` alone on a display of its own for `seconds`, then stops it; it must
// still have been running then.
static ProgramCpu MeasureOnDisplay(const std::vector<std::string>& argv, std::vector<std::string> environment,
                                   double seconds, const std::string& folder, const std::string& name)
{
    ProgramCpu result;
    VirtualDisplay display;
    if (!StartDisplay(display, folder + "/xvfb-" + name + ".log")) {
        result.failure = "Xvfb did not start (see " + folder + ")";
        return result;
    }
    environment.push_back("DISPLAY=" + display.name);
    environment.push_back("SDL_AUDIODRIVER=dummy");
    auto start = std::chrono::steady_clock::now();
    pid_t program = StartProgram(argv, environment, folder + "/" + name + ".log");
    std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    result.wakeUps = WakeUps(program) / seconds;
    int status = 0;
    result.seconds = FinishProgram(program, true, &status);
    StopDisplay(display);
    if (!WIFSIGNALED(status))
        result.failure = argv[0] + " ended early (see " + folder + "/" + name + ".log)";
    return result;
}

ProgramCpu MeasureWindowCpu(double seconds, const std::string& name, const std::vector<std::string>& options)
{
    std::string folder = RunFolder() + "/window";
    std::filesystem::create_directories(folder);
    std::vector<std::string> argv = {BuildPath("intro")};
    argv.insert(argv.end(), options.begin(), options.end());
    return MeasureOnDisplay(argv, {}, seconds, folder, name);
}

RunTimes MeasureHeadlessRun(const std::vector<std::string>& options, const std::string& name)
{
    std::string folder = RunFolder() + "/headless";
    std::filesystem::create_directories(folder);
    std::vector<std::string> argv = {BuildPath("intro")};
    argv.insert(argv.end(), options.begin(), options.end());
    RunTimes times;
    auto start = std::chrono::steady_clock::now();
    times.cpu = RunProgram(argv, folder + "/" + name + ".log");
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (times.cpu < 0)
        times.wall = -1;
    return times;
}

ProgramCpu MeasureDosBoxCpu(double seconds, const std::string& name)
{
    std::string folder = RunFolder() + "/dosbox";
    std::string config = WriteDosBoxConfig(folder);
    return MeasureOnDisplay({"dosbox", "-conf", config}, {"HOME=" + folder}, seconds, folder, name);
}

// The time of the trace's last line, in seconds.
static double TraceEnd(const std::string& tracePath)
{
    std::ifstream trace(tracePath);
    std::string line, last;
    while (std::getline(trace, line))
        last = line;
    return last.empty() ? -1 : std::stoll(last) / 1e6;
}

double HeadlessRealtimeFactor(const std::string& tracePath, std::string& failure)
{
    std::string folder = RunFolder() + "/headless";
    std::filesystem::create_directories(folder);
    std::vector<std::string> run = {BuildPath("intro"), "--headless", "--seed", "1", "--wav", folder + "/intro.wav"};
    // The trace run gives the length; the timed runs write no trace.
    std::vector<std::string> traced = run;
    traced.insert(traced.end(), {"--trace", tracePath});
    double virtualSeconds = RunProgram(traced, folder + "/trace-run.log") < 0 ? -1 : TraceEnd(tracePath);
    double best = -1;
    for (int i = 0; i < 3 && virtualSeconds > 0; ++i) {
        double cpu = RunProgram(run, folder + "/run.log");
        if (cpu > 0 && (best < 0 || cpu < best))
            best = cpu;
    }
    if (best <= 0) {
        failure = "the headless run failed (see " + folder + ")";
        return -1;
    }
    return virtualSeconds / best;
}
