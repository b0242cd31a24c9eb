// The host program's command line: options, their checks and --help.
#include "native/options.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static bool ParseKey(const std::string& value, TimedKey& key, std::string& error)
{
    size_t colon = value.find(':');
    std::string name = colon == std::string::npos ? "space" : value.substr(colon + 1);
    if (!ParseSeconds(value.substr(0, colon).c_str(), key.time)) {
        error = "--key needs SECONDS[:KEYNAME], for example --key 5 or --key 5:enter.";
        return false;
    }
    if (!ParseKeyName(name.c_str(), key.stroke)) {
        error = "Unknown key name '" + name + "': use space, enter, escape, shift, ctrl-break or a letter a-z.";
        return false;
    }
    return true;
}

static bool ParseShot(const std::string& value, TimedShot& shot, std::string& error)
{
    size_t colon = value.find(':');
    if (colon == std::string::npos || !ParseSeconds(value.substr(0, colon).c_str(), shot.time) || colon + 1 == value.size()) {
        error = "--shot needs SECONDS:FILE.png, for example --shot 6:logo.png.";
        return false;
    }
    shot.path = value.substr(colon + 1);
    return true;
}

// WIDTHxHEIGHT at 4:3 with even sides (the encoders halve the colour resolution).
static bool ParseVideoSize(const std::string& text, Options& options)
{
    int width = 0, height = 0;
    char end = 0;
    if (sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) != 2)
        return false;
    if (width * 3 != height * 4 || width % 2 || height % 2 || width < 320 || width > 3840)
        return false;
    options.videoWidth = width;
    options.videoHeight = height;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = option + " needs a value; see --help.";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--headless") {
            options.headless = true;
        } else if (option == "--no-opl") {
            options.noOpl = true;
        } else if (option == "--key") {
            TimedKey key;
            if (!value(text) || !ParseKey(text, key, error))
                return false;
            options.keys.push_back(key);
        } else if (option == "--shot") {
            TimedShot shot;
            if (!value(text) || !ParseShot(text, shot, error))
                return false;
            options.shots.push_back(shot);
        } else if (option == "--seed") {
            if (!value(text))
                return false;
            char* end = nullptr;
            unsigned long seed = strtoul(text.c_str(), &end, 10);
            if (text.empty() || *end != 0 || text[0] == '-' || seed > 0xFFFFFFFFul) {
                error = "--seed needs a whole number from 0 to 4294967295.";
                return false;
            }
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (option == "--trace") {
            if (!value(options.tracePath))
                return false;
        } else if (option == "--text-dump") {
            if (!value(options.textDumpPath))
                return false;
        } else if (option == "--wav") {
            if (!value(options.wavPath))
                return false;
        } else if (option == "--video") {
            if (!value(options.videoPath))
                return false;
            if (!VideoContainerKnown(options.videoPath)) {
                error = "--video needs a file name ending in .mp4 or .webm, for example --video intro.mp4.";
                return false;
            }
        } else if (option == "--video-size") {
            if (!value(text))
                return false;
            if (!ParseVideoSize(text, options)) {
                error = "--video-size needs a 4:3 size with even sides from 320x240 to 3840x2880, for example 1280x960.";
                return false;
            }
        } else if (option == "--scale") {
            if (!value(text))
                return false;
            if (text != "integer" && text != "fit") {
                error = "--scale needs 'integer' or 'fit'.";
                return false;
            }
            options.integerScaling = text == "integer";
        } else if (option == "--fm-core") {
            if (!value(text))
                return false;
            options.fmCore = FmCoreNamed(text.c_str());
            if (!options.fmCore) {
                error = "--fm-core needs 'nuked' or 'dbopl'.";
                return false;
            }
        } else {
            error = "Unknown option '" + option + "'; see --help.";
            return false;
        }
    }
    return true;
}

void PrintHelp()
{
    puts("Usage: intro [OPTIONS]\n"
         "\n"
         "pEACH mINT, a VGA/OPL2 intro, on a small virtual PC. With no options it runs in a\n"
         "window with sound: any key ends the graphics part; after the intro the window shows\n"
         "the DOS prompt until a key is pressed. Alt+Enter toggles fullscreen; Ctrl+F5 saves\n"
         "the screen as peachmint_NNN.png beside the program; Ctrl+Break (or Ctrl+Scroll Lock)\n"
         "breaks; closing the window ends the program at once with code 0.\n"
         "\n"
         "Options:\n"
         "  --headless             no window and no sound device; virtual time runs as fast\n"
         "                         as it can. Without --key, space is pressed at 20 s.\n"
         "                           intro --headless --shot 8:effect.png\n"
         "  --key SECONDS[:KEY]    press and release KEY at that virtual time (repeatable).\n"
         "                         KEY: space (default), enter, escape, shift, ctrl-break, a-z.\n"
         "                           intro --headless --key 6 --key 7:shift\n"
         "  --seed N               fix the random seed (the typos of the credits).\n"
         "                           intro --headless --seed 42\n"
         "  --shot SECONDS:FILE    save the screen at that virtual time as a PNG (repeatable).\n"
         "                         Mode 13h: 320x200 indexed, the DAC as palette. Text mode:\n"
         "                         the screen as shown, and FILE.txt with the cells.\n"
         "                           intro --headless --shot 1:prompt.png\n"
         "  --trace FILE           write one line per machine event (ports, modes, waits,\n"
         "                         keys, vectors, ticks, exit) with its virtual time in us.\n"
         "                           intro --headless --trace run.trace\n"
         "  --text-dump FILE       at the end, write the text screen's cells and cursor.\n"
         "                           intro --headless --text-dump screen.txt\n"
         "  --wav FILE             write the OPL2's sound as a 16-bit stereo WAV file.\n"
         "                           intro --headless --wav intro.wav\n"
         "  --video FILE           record the run as a video through ffmpeg (implies\n"
         "                         --headless): .mp4 (H.264, AAC) or .webm (VP9, Opus), every\n"
         "                         VGA frame at 70.086 frames a second, the picture at 4:3 as\n"
         "                         on a CRT (nearest neighbour), the sound of --wav at 48 kHz.\n"
         "                           intro --video intro.mp4 --seed 1 --key 12\n"
         "  --video-size WxH       the video's size, 4:3 with even sides (default 1280x960).\n"
         "                           intro --video small.webm --video-size 640x480\n"
         "  --scale integer|fit    the window's picture: the largest 4:3 picture with whole\n"
         "                         pixels per scan line (integer, the default) or the largest\n"
         "                         that fits (fit); black bars fill the rest.\n"
         "                           intro --scale fit\n"
         "  --fm-core nuked|dbopl  the OPL2's FM emulator: the Nuked OPL3 core (the default,\n"
         "                         the most faithful) or DOSBox's DBOPL, lighter, the one the\n"
         "                         web page plays.\n"
         "                           intro --fm-core dbopl\n"
         "  --no-opl               a PC without an OPL2: silent, with the same timing.\n"
         "                           intro --headless --no-opl --trace silent.trace\n"
         "  --help                 this text.\n"
         "                           intro --help\n"
         "\n"
         "Exit codes: the intro's own (0, or 255 after Ctrl-Break); 2 for a bad option, no\n"
         "display, an unwritable file, or no ffmpeg for --video; 3 when a headless run waits\n"
         "for a key that the key script never presses.");
}
