// The native program's files as session outputs.
#include "native/file_outputs.h"
#include <stdio.h>
#include <memory>
#include <vector>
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

// A shot not taken because the run ended first is said and its empty file removed,
// unless the run stopped with a message of its own.
static bool StoppedWithMessage()
{
    const SessionResult& end = SessionEnding();
    return end.stopped && (end.reason == StopReason::KeysSpent || end.reason == StopReason::WaitedTooLong ||
                           end.reason == StopReason::OutputFailed);
}

static void AddShots(const Options& options)
{
    struct ShotState {
        std::vector<bool> taken;
        bool failed = false;
    };
    auto state = std::make_shared<ShotState>();
    state->taken.resize(options.shots.size());
    for (size_t i = 0; i < options.shots.size(); i++) {
        TimedShot shot = options.shots[i];
        VpcAt(shot.time, [state, shot, i] {
            state->taken[i] = true;
            if (!SaveScreenshot(shot.path))
                state->failed = true;
        });
    }
    std::vector<TimedShot> shots = options.shots;
    SessionOutput output;
    output.finish = [state, shots](std::string&) {
        for (size_t i = 0; i < shots.size(); i++)
            if (!state->taken[i] && !StoppedWithMessage()) {
                fprintf(stderr, "intro: the run ended at %.3f s, before the shot for '%s' at %.3f s.\n",
                        VpcNow() / 1e9, shots[i].path.c_str(), shots[i].time / 1e9);
                remove(shots[i].path.c_str());
            }
        return !state->failed;
    };
    SessionAddOutput(output);
}

bool AddFileOutputs(const Options& options, std::string& error)
{
    AddShots(options);
    if (!options.textDumpPath.empty()) {
        std::string path = options.textDumpPath;
        SessionOutput dump;
        dump.finish = [path](std::string&) { return SaveTextDump(path); };
        SessionAddOutput(dump);
    }
    if (!options.tracePath.empty()) {
        if (!Opened(TraceFileOpen(options.tracePath), options.tracePath, error))
            return false;
        SessionOutput trace;
        trace.finish = [](std::string&) { return TraceFileClose(); };
        SessionAddOutput(trace);
    }
    if (!options.wavPath.empty()) {
        if (!Opened(WavOpen(options.wavPath), options.wavPath, error))
            return false;
        SessionOutput wav;
        wav.sound = WavWrite;
        wav.finish = [](std::string&) { return WavClose(); };
        SessionAddOutput(wav);
    }
    if (!options.videoPath.empty()) {
        if (!VideoOpen(Ffmpeg, options.videoPath, options.videoWidth, options.videoHeight, error))
            return false;
        SessionOutput video;
        video.sound = VideoAddAudio;
        video.retrace = [](int64_t) { VideoAddFrame(); };
        video.finish = [](std::string& problem) { return VideoClose(problem); };
        SessionAddOutput(video);
    }
    return true;
}
