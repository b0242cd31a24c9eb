// CPU time of whole programs: the host program in a window, DOSBox running
// INTRO.COM, and a headless run against the virtual time it covers.
#pragma once
#include <string>
#include <vector>

// One program run alone on a virtual display for a given time.
struct ProgramCpu {
    double seconds = -1; // CPU seconds used, all its threads
    double wakeUps = -1; // a second: the times its threads slept and were woken
    std::string failure;
};
// The host program in a window, `seconds` long, with `options` (--inspect: the
// inspector's panel open); `name` keeps its files apart.
ProgramCpu MeasureWindowCpu(double seconds, const std::string& name, const std::vector<std::string>& options = {});
// DOSBox running INTRO.COM, `seconds` long.
ProgramCpu MeasureDosBoxCpu(double seconds, const std::string& name);

// Virtual seconds of a whole headless run per CPU second; the run's trace is left
// at `tracePath`.
double HeadlessRealtimeFactor(const std::string& tracePath, std::string& failure);

// A headless run of the host program with `options`, to its end: the CPU seconds of
// it and of the programs it starts (ffmpeg), and its wall-clock seconds.
struct RunTimes {
    double cpu = -1, wall = -1;
};
RunTimes MeasureHeadlessRun(const std::vector<std::string>& options, const std::string& name);
