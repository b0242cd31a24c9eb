// Child programs for the tests and the benchmarks: started with their own environment
// and output file, ended by their process id, and charged the CPU time the OS gives
// them; and Xvfb displays for the programs that open windows.
#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

// Starts `argv` with `environment` added, output into `logPath` (appended to, with
// `appendLog`); every other descriptor but `keepFd` is closed. -1 on failure.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& logPath, bool appendLog = false, int keepFd = -1);
// Waits for the program to end (killing it first when `kill` is set); its user
// plus system CPU seconds, its threads included, and its exit status in `status`.
double FinishProgram(pid_t pid, bool kill, int* status = nullptr);
// Waits up to `patience` seconds for it to end, then kills it; its exit code, or -1
// when it did not exit by itself.
int StopProgram(pid_t pid, double patience = 5);
// Runs `argv` to its end; its CPU seconds, or a negative number if it failed.
double RunProgram(const std::vector<std::string>& argv, const std::string& logPath);

// An Xvfb server on a display it picks itself.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name; // ":N"
};
bool StartDisplay(VirtualDisplay& display, const std::string& logPath, const std::string& screen = "1280x1024x24");
void StopDisplay(VirtualDisplay& display);
// xdotool on the display, at most ten seconds; its first line of output.
std::string XdoTool(const VirtualDisplay& display, const std::string& arguments);
// Keys ("ctrl+F5") pressed on a window as a person presses them: down, held 0.15 s, up.
// Sent in one go (`xdotool key`), a key is now and then lost under load.
void PressKeys(const VirtualDisplay& display, const std::string& window, const std::string& keys);
