// The host program: the intro on the virtual PC, in a window or headless.
#include <stdio.h>
#include <time.h>
#include <algorithm>
#include <string>
#include <vector>
#include "intro/intro.h"
#include "machine/host/opl2.h"
#include "machine/host/options.h"
#include "machine/host/screen_files.h"
#include "machine/host/trace.h"
#include "machine/host/video_export.h"
#include "machine/host/wav_writer.h"
#include "machine/host/window.h"

// Which outputs SendAudio feeds; each is set in main before the OPL sink is installed.
static bool Windowed;
static bool Recording;
static bool Filming;

// The same block of audio frames goes to each active output in turn.
static void SendAudio(const int16_t* frames, int count)
{
    if (Recording)
        WavWrite(frames, count);
    if (Filming)
        VideoAddAudio(frames, count);
    if (Windowed)
        AudioQueue(frames, count);
}

// A PC's BIOS counts ticks from midnight; the seed of a run comes from that count.
static uint32_t TicksSinceMidnight()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // Seconds since local midnight, scaled in 64-bit arithmetic: at 01:00:00, 3600 seconds give
    // 4,295,455,200 / 65536 = 65543.
    uint32_t seconds = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return static_cast<uint32_t>(seconds * 1193182ull / 65536);
}

static int Fail(const std::string& message, int code)
{
    fprintf(stderr, "intro: %s\n", message.c_str());
    return code;
}

// Checks before the run that every output file can be written.
static bool Writable(const std::string& path)
{
    // Opened for append, so an existing file keeps its content, but a missing file is left behind
    // empty.
    FILE* file = fopen(path.c_str(), "ab");
    if (!file)
        return false;
    fclose(file);
    return true;
}

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    // Bad options and unusable outputs end with exit code 2; help ends with 0.
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error, 2);
    if (options.help) {
        PrintHelp();
        return 0;
    }
    std::string ffmpeg;
    if (!options.videoPath.empty() && (ffmpeg = FindFfmpeg()).empty())
        return Fail("--video needs the ffmpeg program, which is not on PATH: install it (Debian: apt-get install ffmpeg).", 2);
    // Every output is checked before the virtual PC is set up, so a bad path fails without running
    // the intro.
    std::string outputs[] = {options.tracePath, options.textDumpPath, options.wavPath, options.videoPath};
    for (const std::string& path : outputs)
        if (!path.empty() && !Writable(path))
            return Fail("Cannot write the file '" + path + "'.", 2);
    for (const TimedShot& shot : options.shots)
        if (!Writable(shot.path))
            return Fail("Cannot write the file '" + shot.path + "'.", 2);

    VpcConfig config;
    config.oplPresent = !options.noOpl;
    config.startTickCount = options.seedGiven ? options.seed : TicksSinceMidnight();
    VpcReset(config);

    // A video is rendered headless, as fast as the encoder takes the frames.
    Windowed = !options.headless && options.videoPath.empty();
    if (Windowed) {
        // A window that cannot open is fatal; missing audio is only reported, and the run goes on
        // silent.
        if (!WindowOpen(options.integerScaling, error))
            return Fail(error, 2);
        if (!AudioOpen(error))
            fprintf(stderr, "intro: %s\n", error.c_str());
        VpcSetInteractive(true);
        // Each retrace paces and then presents the frame; VpcOnAdvance paces between retraces too.
        VpcOnRetrace([](int64_t) {
            WindowPace();
            WindowPresent();
        });
        VpcOnAdvance(WindowPace);
    } else if (options.keys.empty()) {
        // A headless run with no --key gets a space at 20 seconds.
        options.keys.push_back({20 * NsPerSecond, {Key::Space, 0}});
    }
    // The latest time among the keys, which need not be given in order.
    Nanoseconds lastKey = 0;
    for (const TimedKey& key : options.keys) {
        VpcScheduleKey(key.time, key.stroke);
        lastKey = std::max(lastKey, key.time);
    }
    // A headless run whose keys are all spent may wait forever (a key pressed before
    // the graphics stage began does not end it): stop it a minute after the last key.
    if (!Windowed)
        VpcAt(lastKey + 60 * NsPerSecond, [] {
            throw HostStop{3, "The intro still waits for a key a minute after the last --key: add a later --key."};
        });
    bool shotFailed = false;
    std::vector<bool> shotTaken(options.shots.size());
    for (size_t i = 0; i < options.shots.size(); i++)
        VpcAt(options.shots[i].time, [&, i] {
            shotTaken[i] = true;
            if (!SaveScreenshot(options.shots[i].path))
                shotFailed = true;
        });
    // Opened with "w", so the file Writable touched is truncated here.
    FILE* trace = options.tracePath.empty() ? nullptr : fopen(options.tracePath.c_str(), "w");
    TraceToFile(trace);
    // A WavOpen failure leaves Recording false without any message.
    Recording = !options.wavPath.empty() && WavOpen(options.wavPath);
    if (!options.videoPath.empty()) {
        if (!VideoOpen(ffmpeg, options.videoPath, options.videoWidth, options.videoHeight, error))
            return Fail(error, 2);
        Filming = true;
        VpcOnRetrace([](int64_t) { VideoAddFrame(); });
    }
    Opl2SetSink(SendAudio);

    int exitCode = 0;
    const char* stopMessage = nullptr;
    bool ended = false;
    // IntroMain never returns, so the run ends only by exception: ProgramEnded carries the exit
    // code, HostStop a code and a message.
    try {
        IntroMain();
    } catch (const ProgramEnded& end) {
        exitCode = end.code;
        ended = true;
    } catch (const HostStop& stop) {
        exitCode = stop.exitCode;
        stopMessage = stop.message;
    }
    // Shots the run never reached are reported and their files, created by Writable, removed; a
    // HostStop message already explains the stop, so none of this happens then.
    for (size_t i = 0; i < options.shots.size(); i++)
        if (!shotTaken[i] && !stopMessage) {
            fprintf(stderr, "intro: the run ended at %.3f s, before the shot for '%s' at %.3f s.\n",
                    VpcNow() / 1e9, options.shots[i].path.c_str(), options.shots[i].time / 1e9);
            remove(options.shots[i].path.c_str());
        }
    if (!options.textDumpPath.empty() && !SaveTextDump(options.textDumpPath))
        shotFailed = true;
    // The prompt shows only after a normal exit in a window; a HostStop raised while it shows is
    // ignored.
    if (Windowed && ended) {
        try {
            WindowShowPromptUntilKey("C:\\DEMOS\\PEACH>");
        } catch (const HostStop&) {
        }
    }
    // Tracing is detached before the file closes, so no later TraceEmit writes to a closed file.
    TraceToFile(nullptr);
    if (trace && fclose(trace) != 0)
        shotFailed = true;
    if (Recording && !WavClose())
        shotFailed = true;
    std::string videoError;
    if (Filming && !VideoClose(videoError) && !stopMessage)
        return Fail(videoError, 2);
    if (Windowed) {
        AudioClose();
        WindowClose();
    }
    // A stop message comes first, then a failed output, then the intro's own exit code.
    if (stopMessage)
        return Fail(stopMessage, exitCode);
    if (shotFailed)
        return Fail("Could not complete every output file (disk full?).", 2);
    return exitCode;
}
