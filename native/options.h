// The host program's command line.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "machine/vpc/fm_core.h"
#include "native/files/video_export.h"
#include "session/key_script.h"

struct TimedShot {
    Nanoseconds time;
    std::string path;
    std::string argument; // SECONDS:FILE as given, for messages
};

struct Options {
    bool help = false;
    bool headless = false;
    bool noOpl = false;
    bool inspect = false;
    bool seedGiven = false;
    uint32_t seed = 0;
    std::vector<TimedKey> keys;
    std::vector<TimedShot> shots;
    std::string tracePath;
    std::string textDumpPath;
    std::string wavPath;
    std::string videoPath;
    int videoWidth = DefaultVideoWidth;
    int videoHeight = DefaultVideoHeight;
    bool integerScaling = true;
    const FmCore* fmCore = nullptr; // the machine's default, DefaultFmCore
};

// Fills `options`; on a bad command line returns false with one sentence in `error`.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
void PrintHelp();
