// The host program's command line: options, their checks and --help.
#include "native/options.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <algorithm>
#include "session/numbers.h"
#include "session/option_values.h"

// Each refusal is one line: the option, the value given and the rule it breaks.
static bool Refuse(const std::string& option, const std::string& value, const std::string& rule, std::string& error)
{
    // Every caller passes an option that begins with "--", so skipping two characters hands
    // RefuseOption the bare name, "shot" for "--shot". The refusal's text becomes `error`, and the
    // constant false lets callers return the call directly.
    Refusal refusal;
    RefuseOption(OptionSpelling::CommandLine, option.c_str() + 2, value.c_str(), rule.c_str(), refusal);
    error = refusal.text;
    return false;
}

// Whether `path` ends in `suffix`, in any case.
static bool EndsWith(const std::string& path, const char* suffix)
{
    // The name must be longer than the suffix, so ".png" alone is refused while "logo.PNG" passes
    // because the comparison ignores case. The length test also keeps the offset into the string
    // from going below its start.
    size_t length = strlen(suffix);
    return path.size() > length && strcasecmp(path.c_str() + path.size() - length, suffix) == 0;
}

// Splits SECONDS:FILE at the first colon, so "6:logo.png" gives the time read from "6" and the
// path "logo.png", and in "6:a:b.png" the path is "a:b.png". `shot` is filled as it goes, and on a
// refusal the caller discards it.
static bool ParseShot(const std::string& value, TimedShot& shot, std::string& error)
{
    size_t colon = value.find(':');
    if (colon == std::string::npos)
        return Refuse("--shot", value, "give SECONDS:FILE.png, for example --shot 6:logo.png.", error);
    if (!ParseSeconds(value.substr(0, colon).c_str(), shot.time))
        return Refuse("--shot", value, std::string(SecondsRule) + ", for example --shot 6:logo.png.", error);
    shot.path = value.substr(colon + 1);
    shot.argument = value;
    // The suffix test runs on the path alone, so "6:.png" is refused too, because its name is no
    // longer than the suffix.
    if (!EndsWith(shot.path, ".png"))
        return Refuse("--shot", value, "the file's name must end in .png, for example --shot 6:logo.png.", error);
    return true;
}

// WIDTHxHEIGHT at 4:3 with even sides (the encoders halve the colour resolution).
static bool ParseVideoSize(const std::string& text, Options& options)
{
    int width = 0, height = 0;
    char end = 0;
    // The %c after the height catches anything trailing. "640x480" converts two fields and goes
    // on, "640x480p" converts three and is refused, and "640" alone converts one.
    if (sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) != 2)
        return false;
    // The cross products test 4:3 without division: 1280x960 gives 3840 on both sides, while
    // 640x500 gives 1920 against 2000 and is refused. With the ratio held, widths from 320 to 3840
    // mean heights from 240 to 2880, the range the refusal message quotes.
    if (width * 3 != height * 4 || width % 2 || height % 2 || width < 320 || width > 3840)
        return false;
    // The sizes are stored only once every check has passed, so a refused size leaves the defaults
    // in place.
    options.videoWidth = width;
    options.videoHeight = height;
    return true;
}

// The options that take a value, each given once but --key and --shot.
static const char* const ValueOptions[] = {"--key", "--shot", "--seed", "--trace", "--text-dump", "--wav",
                                           "--video", "--video-size", "--scale", "--fm-core"};
// ParseOptions records the options not listed here on first use and refuses them the second time.
// These two are appended to vectors instead, so each use adds one more key or shot.
static const char* const RepeatableOptions[] = {"--key", "--shot"};

// A linear scan comparing `option` with each of the first `count` entries; callers pass the
// array's element count, worked out with sizeof.
static bool Listed(const std::string& option, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (option == list[i])
            return true;
    return false;
}

// An output file's name: never empty, and never an option (a value forgotten before
// it: --wav --no-opl).
static bool CheckPath(const std::string& option, const std::string& path, std::string& error)
{
    // An empty name arrives as "--wav=" with nothing after the sign, or as an empty next argument.
    if (path.empty())
        return Refuse(option, path, "the file's name must not be empty.", error);
    // A value is taken from the next argument whatever it looks like, so "--wav --no-opl" would
    // make "--no-opl" the file name. Refusing names that begin with "--" turns that slip into an
    // error, instead of a file with that name and a flag that never takes effect.
    if (path.compare(0, 2, "--") == 0)
        return Refuse(option, path, "a file's name must not begin with '--': is a value missing before it?", error);
    return true;
}

// Takes one option and its value; false with the sentence in `error`.
static bool TakeOption(const std::string& option, const std::string& text, Options& options, bool& videoSizeGiven,
                       std::string& error)
{
    // ParseOptions calls this only for options in ValueOptions, and each branch handles one of
    // them. The shared return at the end is reached only after a branch has accepted its value.
    if (option == "--key") {
        TimedKey key;
        Refusal refusal;
        // The key and seed readers report through a Refusal of their own, whose text is copied
        // into `error` the way Refuse does it for the other options.
        if (!ReadKeyOption(OptionSpelling::CommandLine, text.c_str(), key, refusal)) {
            error = refusal.text;
            return false;
        }
        // Keys are appended in command-line order; nothing here sorts them by time.
        options.keys.push_back(key);
    } else if (option == "--shot") {
        TimedShot shot;
        if (!ParseShot(text, shot, error))
            return false;
        options.shots.push_back(shot);
    } else if (option == "--seed") {
        Refusal refusal;
        if (!ReadSeedOption(OptionSpelling::CommandLine, text.c_str(), options.seed, refusal)) {
            error = refusal.text;
            return false;
        }
        options.seedGiven = true;
    } else if (option == "--trace" || option == "--text-dump" || option == "--wav" || option == "--video") {
        // The four file options share the name checks. --video must also name a container that
        // VideoContainerKnown accepts, which the message gives as .mp4 or .webm.
        if (!CheckPath(option, text, error))
            return false;
        if (option == "--video" && !VideoContainerKnown(text))
            return Refuse(option, text, "the file's name must end in .mp4 or .webm, for example --video intro.mp4.",
                          error);
        // The reference picks the one field that belongs to `option`. ParseOptions refuses a
        // second use of any of these options, so each field is written at most once.
        std::string& path = option == "--trace"       ? options.tracePath
                            : option == "--text-dump" ? options.textDumpPath
                            : option == "--wav"       ? options.wavPath
                                                      : options.videoPath;
        path = text;
    } else if (option == "--video-size") {
        if (!ParseVideoSize(text, options))
            return Refuse(option, text, "the size must be 4:3 with even sides from 320x240 to 3840x2880, "
                          "for example 1280x960.", error);
        // Remembered rather than checked here, so that ParseOptions can demand --video only after
        // every argument is read, whichever order the two come in.
        videoSizeGiven = true;
    } else if (option == "--scale") {
        if (text != "integer" && text != "fit")
            return Refuse(option, text, "the scale must be 'integer' or 'fit'.", error);
        // "fit" sets integerScaling to false and "integer" sets it to true, which is also the
        // default in Options.
        options.integerScaling = text == "integer";
    } else if (option == "--fm-core") {
        // FmCoreNamed yields null for a name it does not know, and a null result is refused. The
        // field is assigned before the test, but a refusal ends the parse anyway.
        options.fmCore = FmCoreNamed(text.c_str());
        if (!options.fmCore)
            return Refuse(option, text, "the FM core must be 'nuked' or 'dbopl'.", error);
    }
    return true;
}

// Walks argv once. Each argument is split at an equals sign, matched as a flag or a value option,
// given its value and handed to TakeOption. The first failure ends the walk with its sentence in
// `error`, and a last check ties --video-size to --video.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error)
{
    bool videoSizeGiven = false;
    // The names of the non-repeatable value options seen so far, so that a second use can be
    // refused.
    std::vector<std::string> given;
    for (int i = 1; i < argc; i++) {
        std::string option = argv[i], text;
        // --option=value, as GNU programs take it, is the same as --option value.
        size_t equals = option.compare(0, 2, "--") == 0 ? option.find('=') : std::string::npos;
        bool attached = equals != std::string::npos;
        if (attached) {
            text = option.substr(equals + 1);
            option.resize(equals);
        }
        // Looked up after the "=value" part is cut off, so "--seed=42" is found as "--seed".
        bool takesValue = Listed(option, ValueOptions, sizeof ValueOptions / sizeof *ValueOptions);
        if (option == "--help" || option == "-h" || option == "--headless" || option == "--no-opl" ||
            option == "--inspect") {
            // A flag with an attached value, such as "--headless=1", is refused rather than
            // ignored.
            if (attached)
                return Refuse(option, text, option + " takes no value.", error);
            // The flags are or-ed in, so repeating one is harmless, and flags never enter `given`.
            // --help does not end the walk: "--help --bogus" still fails on the unknown option
            // before main can print the help.
            options.help |= option == "--help" || option == "-h";
            options.headless |= option == "--headless";
            options.noOpl |= option == "--no-opl";
            options.inspect |= option == "--inspect";
            continue;
        }
        // Anything else is unknown, including a bare word without dashes or a single-dash word
        // other than -h.
        if (!takesValue) {
            error = "Unknown option '" + option + "'; see --help.";
            return false;
        }
        // Without an equals sign the value is the next argument, and `i` steps past it so that it
        // is not read again as an option. "--wav" as the last argument has no value and is
        // refused.
        if (!attached) {
            if (i + 1 >= argc) {
                error = option + " needs a value; see --help.";
                return false;
            }
            text = argv[++i];
        }
        // The duplicate test runs after the value is read, so the refusal quotes the second value:
        // "--wav a --wav=b" is refused naming "b".
        if (!Listed(option, RepeatableOptions, sizeof RepeatableOptions / sizeof *RepeatableOptions)) {
            if (std::find(given.begin(), given.end(), option) != given.end())
                return Refuse(option, text, option + " is given twice: give it once.", error);
            given.push_back(option);
        }
        // A refusal from TakeOption ends the walk at once, and later arguments are not looked at.
        if (!TakeOption(option, text, options, videoSizeGiven, error))
            return false;
    }
    // Checked after the walk, so "--video-size 640x480 --video a.webm" passes just as the other
    // order does.
    if (videoSizeGiven && options.videoPath.empty()) {
        error = "--video-size sets the size of a video: give --video FILE too, for example "
                "--video small.webm --video-size 640x480.";
        return false;
    }
    return true;
}

void PrintHelp()
{
    // Adjacent literals join into one text, which puts prints to standard output with a final
    // newline. Its option list follows ParseOptions: the same flags and value options, the equals
    // form, and the refusals of repeats and of names beginning with --.
    puts("Usage: peach-mint [OPTIONS]\n"
         "\n"
         "pEACH mINT, a VGA/OPL2 intro, on a small virtual PC. With no options it runs in a\n"
         "window with sound: any key ends the graphics part; after the intro the window shows\n"
         "the DOS prompt until a key is pressed. Alt+Enter toggles fullscreen; Ctrl+F5 saves\n"
         "the screen as peachmint_NNN.png in the current folder (or, where that cannot be\n"
         "written, in $XDG_PICTURES_DIR or ~/Pictures) and names it in the title; Ctrl+F2\n"
         "opens and closes the inspector's panel beside the picture (see --inspect), the\n"
         "window widened to keep the picture's size, with the DAC index under the mouse\n"
         "pointer and its 6-bit red, green and blue; Ctrl+Break (or Ctrl+Scroll Lock)\n"
         "breaks; closing the window ends the program at once with code 0.\n"
         "\n"
         "Options (an option's value may also follow an equals sign: --wav=intro.wav):\n"
         "  --headless             no window and no sound device; virtual time runs as fast\n"
         "                         as it can. Without --key, space is pressed at 20 s.\n"
         "                           peach-mint --headless --shot 8:effect.png\n"
         "  --key SECONDS[:KEY]    press and release KEY at that virtual time (repeatable);\n"
         "                         times are decimal seconds from 0 to 3600 everywhere.\n"
         "                         KEY: space (default), enter, escape, shift, ctrl-break, a-z.\n"
         "                           peach-mint --headless --key 6 --key 7:shift\n"
         "  --seed N               fix the random seed (the typos of the credits).\n"
         "                           peach-mint --headless --seed 42\n"
         "  --shot SECONDS:FILE.png\n"
         "                         save the screen at that virtual time as a PNG (repeatable).\n"
         "                         Mode 13h: 320x200 indexed, the DAC as palette. Text mode:\n"
         "                         the screen as shown, and FILE.txt with the cells.\n"
         "                           peach-mint --headless --shot 1:prompt.png\n"
         "  --trace FILE           write one line per machine event (ports, modes, waits,\n"
         "                         keys, vectors, ticks, exit) with its virtual time in us.\n"
         "                           peach-mint --headless --trace run.trace\n"
         "  --text-dump FILE       at the end, write the text screen's cells and cursor.\n"
         "                           peach-mint --headless --text-dump screen.txt\n"
         "  --wav FILE             write the OPL2's sound as a 16-bit stereo WAV file.\n"
         "                           peach-mint --headless --wav intro.wav\n"
         "  --video FILE           record the run as a video through ffmpeg (implies\n"
         "                         --headless): .mp4 (H.264, AAC) or .webm (VP9, Opus), every\n"
         "                         VGA frame at 70.086 frames a second, the picture at 4:3 as\n"
         "                         on a CRT (nearest neighbour), the sound of --wav at 48 kHz.\n"
         "                           peach-mint --video intro.mp4 --seed 1 --key 12\n"
         "  --video-size WxH       the video's size, 4:3 with even sides (default 1280x960).\n"
         "                           peach-mint --video small.webm --video-size 640x480\n"
         "  --scale integer|fit    the window's picture: the largest 4:3 picture with whole\n"
         "                         pixels per scan line (integer, the default) or the largest\n"
         "                         that fits (fit); black bars fill the rest.\n"
         "                           peach-mint --scale fit\n"
         "  --fm-core nuked|dbopl  the OPL2's FM emulator: the Nuked OPL3 core (the default,\n"
         "                         the most faithful) or DOSBox's DBOPL, lighter, the one the\n"
         "                         web page plays.\n"
         "                           peach-mint --fm-core dbopl\n"
         "  --no-opl               a PC without an OPL2: silent, with the same timing.\n"
         "                           peach-mint --headless --no-opl --trace silent.trace\n"
         "  --inspect              add the inspector's panel beside the picture of every\n"
         "                         --shot and of --video: the DAC's 256 colours, the OPL2's\n"
         "                         nine channels (note, key-on, operator levels, instrument)\n"
         "                         and the song's place, the stage, virtual time, frames and\n"
         "                         the last machine events. A shot is then an RGB PNG of\n"
         "                         960x400, the picture at 640x400 on the left; a video is\n"
         "                         half as wide again as --video-size (1920x960 by default).\n"
         "                         In the window, the panel is open from the start.\n"
         "                           peach-mint --video making-of.mp4 --inspect --key 12\n"
         "  --help                 this text.\n"
         "                           peach-mint --help\n"
         "\n"
         "Every file appears whole or not at all: it is written as .NAME.XXXXXX.part beside\n"
         "NAME and renamed when complete (a killed run may leave the .part file). Devices\n"
         "and pipes (/dev/stdout, a FIFO) are written directly. Two outputs on one file, an\n"
         "option given twice (but --key and --shot) and a file name that begins with --\n"
         "are refused.\n"
         "\n"
         "Exit codes: the intro's own (0, or 255 after Ctrl-Break); 2 for a bad option, no\n"
         "display, no ffmpeg for --video, or an output that could not be made (a file that\n"
         "cannot be written or completed, a --shot later than the run's end); 3 when a\n"
         "headless run waits for a key that the key script never presses; 130 after SIGINT,\n"
         "143 after SIGTERM and 129 after SIGHUP, with every output completed.");
}
