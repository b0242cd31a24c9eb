// The native program's files as session outputs.
#include "native/file_outputs.h"
#include <stdio.h>
#include <vector>
#include "native/files/file_problem.h"
#include "native/files/screenshot.h"
#include "native/files/trace_file.h"
#include "native/files/video_export.h"
#include "native/files/wav_file.h"
#include "session/session.h"

static std::string Ffmpeg;

// Whether a file can be written there, tried before the run.
static bool Writable(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "ab");
    if (!file)
        return false;
    fclose(file);
    return true;
}

static bool Opened(bool opened, const std::string& path, std::string& error)
{
    if (!opened)
        error = "Cannot write the file '" + path + "'.";
    return opened;
}

bool CheckFileOutputs(const Options& options, std::string& error)
{
    if (!options.videoPath.empty() && (Ffmpeg = FindFfmpeg()).empty()) {
        error = "--video needs the ffmpeg program, which is not on PATH: install it (Debian: apt-get install ffmpeg).";
        return false;
    }
    std::vector<std::string> paths = {options.tracePath, options.textDumpPath, options.wavPath, options.videoPath};
    for (const TimedShot& shot : options.shots)
        paths.push_back(shot.path);
    for (const std::string& path : paths)
        if (!path.empty() && !Opened(Writable(path), path, error))
            return false;
    return true;
}

// A shot not taken because the run ended first fails the run, its empty file removed;
// after a stop with a message of its own, that message says it all.
static bool StoppedWithMessage()
{
    const SessionResult& end = SessionEnding();
    return end.stopped && (end.reason == StopReason::KeysSpent || end.reason == StopReason::WaitedTooLong ||
                           end.reason == StopReason::OutputFailed);
}

static std::string Seconds(Nanoseconds time)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f s", time / 1e9);
    return text;
}

// The run's shots: each one's time and file, whether it was taken, the first that
// could not be written.
struct ShotState {
    std::vector<TimedShot> shots;
    std::vector<bool> taken;
    std::string problem;
    bool finished = false;
};
static ShotState Shots;

static void TakeShot(int64_t index)
{
    if (Shots.finished)
        return;
    size_t i = static_cast<size_t>(index);
    Shots.taken[i] = true;
    std::string problem;
    if (!SaveScreenshot(Shots.shots[i].path, problem) && Shots.problem.empty())
        Shots.problem = problem;
}

static void AddShots(const Options& options)
{
    Shots = ShotState();
    Shots.shots = options.shots;
    Shots.taken.resize(options.shots.size());
    for (size_t i = 0; i < options.shots.size(); i++)
        VpcAt(options.shots[i].time, TakeShot, static_cast<int64_t>(i));
    SessionOutput output;
    output.finish = [](std::string& error) {
        Shots.finished = true;
        const std::vector<TimedShot>& shots = Shots.shots;
        int missing = 0;
        for (size_t i = 0; i < shots.size(); i++) {
            if (Shots.taken[i])
                continue;
            RemovePlainFile(shots[i].path);
            if (missing++ == 0)
                error = "The run ended at " + Seconds(VpcNow()) + ", before the shot for '" + shots[i].path +
                        "' at " + Seconds(shots[i].time);
        }
        if (missing > 1)
            error += " (and " + std::to_string(missing - 1) + (missing == 2 ? " other shot)" : " other shots)");
        if (missing > 0 && !StoppedWithMessage()) {
            error += ".";
            return false;
        }
        error = Shots.problem;
        return error.empty();
    };
    SessionAddOutput(output);
}

bool AddFileOutputs(const Options& options, std::string& error)
{
    AddShots(options);
    if (!options.textDumpPath.empty()) {
        std::string path = options.textDumpPath;
        SessionOutput dump;
        dump.finish = [path](std::string& problem) { return SaveTextDump(path, problem); };
        SessionAddOutput(dump);
    }
    if (!options.tracePath.empty()) {
        if (!Opened(TraceFileOpen(options.tracePath), options.tracePath, error))
            return false;
        SessionOutput trace;
        trace.finish = [](std::string& problem) { return TraceFileClose(problem); };
        SessionAddOutput(trace);
    }
    if (!options.wavPath.empty()) {
        if (!Opened(WavOpen(options.wavPath), options.wavPath, error))
            return false;
        SessionOutput wav;
        wav.sound = WavWrite;
        wav.finish = [](std::string& problem) { return WavClose(problem); };
        wav.tail = true;
        SessionAddOutput(wav);
    }
    if (!options.videoPath.empty()) {
        if (!VideoOpen(Ffmpeg, options.videoPath, options.videoWidth, options.videoHeight, error))
            return false;
        SessionOutput video;
        video.sound = VideoAddAudio;
        video.retrace = [](int64_t) { VideoAddFrame(); };
        video.finish = [](std::string& problem) { return VideoClose(problem); };
        video.tail = true;
        SessionAddOutput(video);
    }
    return true;
}
