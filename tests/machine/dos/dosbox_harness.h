// Runs DOS programs in DOSBox on a virtual X display: a batch file runs them,
// keys go in through xdotool, and screenshots (Ctrl+F5), sound (Ctrl+F6), and
// each program's exit code and the text screen and cursor after it come out.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// One thing the harness does while DOSBox runs, in order.
struct DosStep {
    enum class Kind { Wait, Key, Screenshot, AwaitGraphics, AwaitText, ToggleSound };
    Kind kind;
    int milliseconds;  // Wait: how long; AwaitGraphics: how long at most
    std::string key;   // Key: an xdotool key name, such as "space" or "ctrl"
};
DosStep WaitStep(int milliseconds);
// Presses and releases the key: DOSBox under Xvfb now and then drops a key sent
// in one go (`xdotool key`), so it goes down, stays 0.15 s, and comes up.
DosStep KeyStep(const std::string& key);
// Ctrl+F5. Its Ctrl reaches the guest too, as a key that buffers no keystroke.
DosStep ScreenshotStep();
// Waits, keys untouched, until DOSBox shows a 320x200 screen (mode 13h); fails
// the run if none comes in time.
DosStep AwaitGraphicsStep(int milliseconds);
// Waits until DOSBox shows any screen but 320x200; fails the run if none comes in time.
DosStep AwaitTextStep(int milliseconds);
// Ctrl+F6: starts or stops recording the sound.
DosStep ToggleSoundStep();

struct DosRunSetup {
    std::string name;                   // the run's folder under the build tree
    std::vector<std::string> files;     // copied into drive C:
    std::vector<std::string> commands;  // batch lines, each followed by saving its end
    std::vector<DosStep> steps;
    int timeoutSeconds = 90;            // from DOSBox's start to the end of the batch
    // Emulated instructions a millisecond, always fixed: the emulated clock then
    // does not depend on how busy the host is (cycles=max would).
    int cycles = 20000;
    std::string cpuType = "386";        // DOSBox's cputype
    bool soundCard = true;              // a Sound Blaster 16 with its OPL, or no card at all
};

// What one batch line left: its exit code, and the text screen and cursor after it.
struct DosCommandEnd {
    int exitCode = -1;
    std::vector<uint16_t> cells;        // 80x25: character low, attribute high
    int cursorColumn = 0;               // 1-based, as the host's text dump counts
    int cursorRow = 0;
};

struct DosRun {
    std::string folder;
    std::string failure;                // empty when the batch ran to its end
    bool hung = false;                  // the batch did not end in time
    std::vector<DosCommandEnd> ends;    // one per command that ended, in order
    // The last command's end, as in `ends`.
    int exitCode = -1;
    std::vector<uint16_t> cells;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::vector<std::string> screenshots;  // PNG files, in the order taken
    std::vector<std::string> sounds;       // WAV files
    // The failure, the text screen and the end of DOSBox's log, for a test message.
    std::string Describe() const;
};

// Empty when dosbox, Xvfb and xdotool are all there; else what is missing.
std::string MissingDosTools();
DosRun RunInDosBox(const DosRunSetup& setup);

// An indexed PNG as DOSBox and the host build save them.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;   // one palette index per pixel
    std::vector<uint8_t> palette;  // red, green, blue (8-bit) per entry
};
bool ReadIndexedPng(const std::string& path, IndexedImage& image);

// The largest absolute sample of a 16-bit PCM WAV file, or -1 if unreadable;
// with `lastSeconds`, of that much of its end only.
int WavPeak(const std::string& path, double lastSeconds = 0);

// The text screen as the host's --text-dump writes it; false if unreadable.
bool ReadTextDump(const std::string& path, std::vector<uint16_t>& cells, int& column, int& row);
// The 25 rows of characters, trailing blanks dropped, for messages.
std::string ScreenText(const std::vector<uint16_t>& cells);
