// hscplay: plays an HSC-Tracker module through the intro's own player on the
// virtual PC's OPL2, to the audio device or, as fast as it renders, to files.
//
// usage: hscplay FILE [--wav OUT] [--seconds N] [--trace OUT]
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/vpc/opl2.h"
#include "machine/vpc/timer.h"
#include "machine/vpc/vpc.h"
#include "music/music.h"
#include "native/files/output_file.h"
#include "native/files/trace_file.h"
#include "native/files/wav_file.h"
#include "native/window/window.h"
#include "session/numbers.h"
#include "session/session.h"
#include "tools/hsc_check.h"

// The machine this program runs on.
static Vpc Machine;

namespace {

struct PlayOptions {
    std::string modulePath;
    std::string wavPath;
    std::string tracePath;
    Nanoseconds length = 0; // 0: no bound
};

// The largest module there can be: 128 patterns.
const size_t MaxModuleSize = PatternsOffset + 128 * PatternSize;

bool Recording;
bool Playing;
volatile sig_atomic_t Interrupted;

const char* const Usage = "Usage: hscplay FILE [--wav OUT] [--seconds N] [--trace OUT]";

// A module that cannot be played, or a file that cannot be read or written: code 1.
[[noreturn]] void Fail(const std::string& message)
{
    fprintf(stderr, "hscplay: %s\n", message.c_str());
    exit(1);
}

// A command line that makes no sense: code 2, as the intro's own program does.
[[noreturn]] void Misused(const std::string& message)
{
    fprintf(stderr, "hscplay: %s\n", message.c_str());
    exit(2);
}

[[noreturn]] void PrintHelp()
{
    printf("%s\n\n"
           "Plays an HSC-Tracker module through the intro's own player on the virtual PC's OPL2:\n"
           "to the sound device until Ctrl+C, or, with --wav or --trace, as fast as it renders\n"
           "to files, for one pass of the song or --seconds. A recording ends with a quarter\n"
           "of a second of the stopped chip, as the intro's recordings do.\n\n"
           "  --wav OUT      the sound as a 16-bit stereo WAV file at 49,716 Hz\n"
           "  --trace OUT    the chip's register writes and the timer ticks, one a line\n"
           "  --seconds N    stop after N seconds: decimal, from one tick of the BIOS timer\n"
           "                 that drives the player (18.2 a second: 0.055) to 3600\n"
           "  --help         this text\n\n"
           "Exit codes: 0 played; 1 a module it refuses or a file it cannot read or write,\n"
           "with the reason; 2 a bad command line.\n",
           Usage);
    exit(0);
}

// The length of a play, in the intro's own rules for seconds; the player moves once
// a tick of the BIOS timer (18.2 a second), so a length shorter than one plays nothing.
Nanoseconds ParseLength(const char* text)
{
    Nanoseconds length = 0;
    std::string refusal = std::string("--seconds '") + text + "': ";
    if (!ParseSeconds(text, length))
        Misused(refusal + SecondsRule + ", for example --seconds 30.");
    if (length < TimerTickTime(1)) {
        char tick[96];
        snprintf(tick, sizeof tick, "(%.1f a second): %.3f s.", 1e9 / TimerTickTime(1), TimerTickTime(1) / 1e9);
        Misused(refusal + "the length must be at least one tick of the BIOS timer that drives the player " + tick);
    }
    return length;
}

PlayOptions ParseArguments(int argc, char** argv)
{
    PlayOptions options;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--wav" && hasValue) {
            options.wavPath = argv[++i];
        } else if (argument == "--trace" && hasValue) {
            options.tracePath = argv[++i];
        } else if (argument == "--seconds" && hasValue) {
            options.length = ParseLength(argv[++i]);
        } else if (argument == "--help" || argument == "-h") {
            PrintHelp();
        } else if (argument[0] != '-' && options.modulePath.empty()) {
            options.modulePath = argument;
        } else {
            Misused(Usage);
        }
    }
    if (options.modulePath.empty())
        Misused(Usage);
    return options;
}

// LoadModule - the file's bytes; reads no more than the largest module and one byte.
std::vector<uint8_t> LoadModule(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        Fail(path + ": cannot open the file (" + strerror(errno) + ").");
    std::vector<uint8_t> module(MaxModuleSize + 1);
    size_t size = fread(module.data(), 1, module.size(), file);
    bool failed = ferror(file);
    int error = errno;
    fclose(file);
    if (failed)
        Fail(path + ": cannot read the file (" + strerror(error) + ").");
    module.resize(size);
    return module;
}

void SendAudio(const int16_t* frames, int count)
{
    if (Recording)
        WavWrite(frames, count);
    if (Playing)
        AudioQueue(frames, count);
}

void ShowProgress(const std::vector<uint8_t>& module, double seconds)
{
    int whole = static_cast<int>(seconds);
    uint8_t position = MusicOrderPosition();
    fprintf(stderr, "\rposition %2u (pattern %2u)  row %2u  time %d:%02d.%d ", position,
            module[OrderListOffset + position], MusicRow(), whole / 60, whole % 60,
            static_cast<int>((seconds - whole) * 10));
    fflush(stderr);
}

void StopOnSignal(int) { Interrupted = 1; }

} // namespace

int main(int argc, char** argv)
{
    PlayOptions options = ParseArguments(argc, argv);
    std::vector<uint8_t> module = LoadModule(options.modulePath);
    if (module.size() > MaxModuleSize)
        Fail(options.modulePath + ": not played: it is longer than an HSC module can be (at most " +
             CountOf(MaxModuleSize, "byte") + ").");
    std::string fault = CheckModule(module);
    if (!fault.empty())
        Fail(options.modulePath + ": not played: " + fault + ".");

    VpcPowerOn(Machine, VpcConfig{});
    bool tracing = !options.tracePath.empty();
    if (tracing && !TraceFileOpen(options.tracePath))
        Fail(options.tracePath + ": cannot write the file (" + strerror(errno) + ").");
    if (!options.wavPath.empty() && !(Recording = WavOpen(options.wavPath)))
        Fail(options.wavPath + ": cannot write the file (" + strerror(errno) + ").");
    bool rendering = tracing || Recording;
    if (!rendering) {
        std::string error;
        Playing = AudioOpen(error);
        if (!Playing)
            fprintf(stderr, "hscplay: no audio device: playing silently.\n");
    }
    VpcSetAudioSink(SendAudio);
    signal(SIGINT, StopOnSignal);
    // A reader that goes away (a closed pipe) is a write that fails, with its reason.
    signal(SIGPIPE, SIG_IGN);
    // A crash or a stray signal leaves no half-written temporary behind.
    RemoveTemporariesOnDeadlySignals();

    // Rendering ends where the song first comes round again unless told a length;
    // playing goes on until --seconds or Ctrl-C.
    Nanoseconds end = options.length > 0 ? options.length : INT64_MAX;
    bool cameRound = false;
    uint8_t lastPosition = 0;
    VpcOnTick([&](int64_t) {
        if (MusicOrderPosition() < lastPosition && MusicRow() == 0)
            cameRound = true;
        lastPosition = MusicOrderPosition();
    });
    MusicStart(module.data());
    auto started = std::chrono::steady_clock::now();
    int64_t tick = 1;
    while (!Interrupted && TimerTickTime(tick) <= end && !(rendering && options.length == 0 && cameRound)) {
        VpcAdvanceTo(TimerTickTime(tick++));
        if (!rendering) {
            // Keep virtual time a little ahead of the wall clock: what is queued plays.
            auto due = started + std::chrono::nanoseconds(VpcNow() - 40 * NsPerMs);
            std::this_thread::sleep_until(due);
            ShowProgress(module, VpcNow() / 1e9);
        }
    }
    if (end != INT64_MAX && VpcNow() < end)
        VpcAdvanceTo(end);
    MusicStop();
    ShowProgress(module, VpcNow() / 1e9);
    fprintf(stderr, "\n");
    // The trace ends at the stop, the recording after its tail, as the intro's do; each
    // file is completed whether or not the other could be.
    std::string problem, later;
    bool traced = TraceFileClose(problem);
    bool recorded = true;
    if (Recording) {
        RunRecordingTail();
        recorded = WavClose(traced ? problem : later);
    }
    if (!traced || !recorded)
        Fail(problem);
    if (Playing)
        AudioClose();
    return 0;
}
