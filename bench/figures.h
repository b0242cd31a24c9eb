// The measurements behind bench/run's figures, one file per kind.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// Where the build keeps its programs and where the runs keep their files.
std::string BuildPath(const std::string& relative);
std::string RunFolder();

// EFFECT.COM in DOSBox at a fixed `cycles`: frames per second of emulated time,
// and whether its last picture is the host build's at the same frame.
struct DosSpeed {
    double fps = 0;
    bool sameAsHost = false;
    std::string failure;  // empty when the run gave a result
};
DosSpeed MeasureDosSpeed(int cycles);

// The host build's picture when frame `frames` of the effect waits for its
// retrace, drawn with the 8x8 `font` (2,048 bytes).
std::vector<uint8_t> HostPicture(uint32_t frames, const std::vector<uint8_t>& font);

// The host program in a window and DOSBox running INTRO.COM, side by side for
// `seconds` on two virtual displays: the CPU seconds each used.
struct WindowCpu {
    double host = -1;
    double dosbox = -1;
    double oplFloor = -1;  // the FM core alone, rendering the same seconds of the intro's music
    double hostWakeUps = -1; // a second: the times the host program's threads slept and woke
    std::string failure;
};
WindowCpu MeasureWindowCpu(double seconds, const std::string& tracePath);

// CPU seconds that the FM core alone takes to render the first `seconds` of the
// OPL2 writes in a headless trace, a VGA frame of sound at a time when the wall
// clock reaches it, as the window renders it.
double OplFloorSeconds(const std::string& tracePath, double seconds);

// Virtual seconds of a whole headless run per CPU second; the run's trace is left
// at `tracePath`.
double HeadlessRealtimeFactor(const std::string& tracePath, std::string& failure);
