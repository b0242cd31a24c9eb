// CPU time of whole programs: the host program in a window, DOSBox running
// INTRO.COM, and a headless run against the virtual time it covers.
#pragma once
#include <string>

// One program run alone on a virtual display for a given time.
struct ProgramCpu {
    double seconds = -1; // CPU seconds used, all its threads
    double wakeUps = -1; // a second: the times its threads slept and were woken
    std::string failure;
};
// The host program in a window, `seconds` long; `name` keeps its files apart.
ProgramCpu MeasureWindowCpu(double seconds, const std::string& name);
// DOSBox running INTRO.COM, `seconds` long.
ProgramCpu MeasureDosBoxCpu(double seconds, const std::string& name);

// Virtual seconds of a whole headless run per CPU second; the run's trace is left
// at `tracePath`.
double HeadlessRealtimeFactor(const std::string& tracePath, std::string& failure);
