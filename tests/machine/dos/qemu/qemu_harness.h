// Runs a DOS program on QEMU's PC through the test loader (loader.S): its boot
// floppy, its BIOS and VGA BIOS, an OPL2 (-device adlib) recorded into a WAV file,
// keys, memory reads and screen dumps through the monitor, and the loader's report
// on the debug console: the text screen at the end, the vectors left changed and
// the exit code, which QEMU's own exit status carries too.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "tests/support/text_dump.h"

// One thing the harness does while QEMU runs, in order.
struct QemuStep {
    enum class Kind { Wait, Key, Screendump, AwaitMode, ReadScreen, SampleScreens };
    Kind kind;
    int milliseconds;  // Wait, SampleScreens: how long; AwaitMode: how long at most
    std::string key;   // Key: QEMU's name, such as "spc", "ctrl" or "ctrl-pause"
    int mode;          // AwaitMode: the BIOS's video mode byte at 0040:0049
};
QemuStep QemuWait(int milliseconds);
// Presses and releases the key (the monitor's sendkey holds it for 100 ms).
QemuStep QemuKey(const std::string& key);
QemuStep QemuScreendump();
// Waits until the BIOS's mode byte is `mode`; fails the run if it is not in time.
QemuStep QemuAwaitMode(int mode, int milliseconds);
// The text screen and cursor from B800:0000 and the BIOS data area.
QemuStep QemuReadScreen();
// Reads the text screen over and over for that long, or until the program ends,
// keeping each one that differs from the one before.
QemuStep QemuSampleScreens(int milliseconds);

struct QemuRunSetup {
    std::string name;                  // the run's folder under the build tree
    std::string command = "INTRO.COM"; // a program on the floppy and its command tail
    bool seedGiven = false;            // set the BIOS tick count to `seed` as it starts
    uint32_t seed = 0;
    std::vector<QemuStep> steps;
    int timeoutSeconds = 120;          // from QEMU's start to the end of the program
};

struct QemuRun {
    std::string folder;
    std::string failure;                 // empty when the program ended as reported
    bool hung = false;                   // the program did not end in time
    int status = -1;                     // QEMU's exit status
    int exitCode = -1;                   // the program's, as the loader reported it
    std::string refusal;                 // the loader's line when it refused a service
    TextScreen screen;                   // the loader's report of the final text screen
    std::vector<int> changedVectors;     // interrupt numbers the program left changed
    std::vector<std::string> screendumps; // PPM files, in the order taken
    std::vector<TextScreen> screens;     // the text screens read through the monitor
    std::string wav;                     // the OPL2's sound
    // The failure, the final screen and the debug console, for a test message.
    std::string Describe() const;
};

// Empty when qemu-system-i386 is installed; else what is missing.
std::string MissingQemu();
QemuRun RunInQemu(const QemuRunSetup& setup);

// The QEMU exit status that isa-debug-exit gives for the value the loader writes.
int QemuStatusFor(int value);
// The value the loader writes when it refuses a service.
const int LoaderRefusedCode = 0x60;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // red, green, blue per pixel
};
// A binary PPM (P6, 8 bits a channel) as the monitor's screendump writes it.
bool ReadPpm(const std::string& path, RgbImage& image);
