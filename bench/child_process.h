// Programs the benchmarks run and time: started with their own environment,
// ended by their process id, and charged the CPU time the OS gives them.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

// Starts `argv` with `environment` added, output into `logPath`; -1 on failure.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& logPath);
// Waits for the program to end (killing it first when `kill` is set); its user
// plus system CPU seconds, its threads included, and its exit status in `status`.
double FinishProgram(pid_t pid, bool kill, int* status = nullptr);
// Runs `argv` to its end; its CPU seconds, or a negative number if it failed.
double RunProgram(const std::vector<std::string>& argv, const std::string& logPath);

// An Xvfb server on a display it picks itself, 1280x1024x24.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;  // ":N"
};
bool StartDisplay(VirtualDisplay& display, const std::string& logPath);
void StopDisplay(VirtualDisplay& display);
