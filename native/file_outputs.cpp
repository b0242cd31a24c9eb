// The native program's files as session outputs.
#include "native/file_outputs.h"
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "native/files/output_file.h"
#include "native/files/screenshot.h"
#include "native/files/trace_file.h"
#include "native/files/video_export.h"
#include "native/files/wav_file.h"
#include "session/session.h"

static std::string Ffmpeg;

// An output file as the command line named it.
struct NamedOutput {
    std::string option;  // "--wav"
    std::string value;   // what followed it
    std::string path;    // the file
    std::string role;    // "" for the file itself, or what the file is to the option's value
    Nanoseconds time;    // a shot's time; -1 for the others
};

static std::vector<NamedOutput> OutputsNamed(const Options& options)
{
    std::vector<NamedOutput> named;
    const struct {
        const char* option;
        const std::string& path;
    } files[] = {{"--trace", options.tracePath}, {"--text-dump", options.textDumpPath},
                 {"--wav", options.wavPath}, {"--video", options.videoPath}};
    for (const auto& file : files)
        if (!file.path.empty())
            named.push_back({file.option, file.path, file.path, "", -1});
    // A text-mode shot also writes its cells: that file is reserved for every shot.
    for (const TimedShot& shot : options.shots) {
        named.push_back({"--shot", shot.argument, shot.path, "", shot.time});
        named.push_back({"--shot", shot.argument, ShotTextPath(shot.path), "its text file", shot.time});
    }
    return named;
}

// `path` made absolute, with the links in its folder (and a link at its end) followed;
// a folder that does not exist is cleared of ".", ".." and doubled slashes by hand.
static std::string NormalPath(const std::string& path)
{
    std::string absolute = path;
    char resolved[PATH_MAX];
    if (path[0] != '/' && getcwd(resolved, sizeof resolved))
        absolute = std::string(resolved) + "/" + path;
    size_t slash = absolute.rfind('/');
    std::string folder = absolute.substr(0, slash + 1), name = absolute.substr(slash + 1);
    if (realpath(folder.c_str(), resolved)) {
        folder = resolved;
    } else {
        std::vector<std::string> parts;
        for (size_t start = 0; start < folder.size();) {
            size_t end = folder.find('/', start);
            std::string part = folder.substr(start, end - start);
            if (part == ".." && !parts.empty())
                parts.pop_back();
            else if (!part.empty() && part != "." && part != "..")
                parts.push_back(part);
            start = end + 1;
        }
        folder.clear();
        for (const std::string& part : parts)
            folder += "/" + part;
    }
    std::string normal = (folder == "/" ? "" : folder) + "/" + name;
    struct stat link;
    if (lstat(normal.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(normal.c_str(), resolved))
        normal = resolved;
    return normal;
}

// How an output is told apart from another: its normal path and, when it exists, its
// device and inode (two names of one file: a hard link, a bind mount).
struct FileIdentity {
    std::string normal;
    bool exists;
    bool device; // a character device (/dev/null, a terminal), which outputs may share
    dev_t dev;
    ino_t ino;
};

static FileIdentity IdentityOf(const std::string& path)
{
    FileIdentity identity = {NormalPath(path), false, false, 0, 0};
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = S_ISCHR(info.st_mode);
        identity.dev = info.st_dev;
        identity.ino = info.st_ino;
    }
    return identity;
}

static bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (a.device && b.device)
        return false;
    return a.normal == b.normal || (a.exists && b.exists && a.dev == b.dev && a.ino == b.ino);
}

// "--shot '1:x.png'" for the file itself; "its text file 'x.txt'" for a file beside it.
static std::string Lead(const NamedOutput& output) { return output.option + " '" + output.value + "'"; }
static std::string Beside(const NamedOutput& output) { return output.role + " '" + output.path + "'"; }

// Two outputs on one file would overwrite or interleave each other; the same shot
// asked for twice is one output.
static bool Clash(const std::vector<NamedOutput>& named, std::string& error)
{
    std::vector<FileIdentity> identities;
    for (const NamedOutput& output : named)
        identities.push_back(IdentityOf(output.path));
    for (size_t i = 0; i < named.size(); i++)
        for (size_t j = 0; j < i; j++)
            if (SameFile(identities[i], identities[j]) && !(named[i].time >= 0 && named[i].time == named[j].time)) {
                const NamedOutput &later = named[i], &earlier = named[j];
                error = Lead(later) + ": " + (later.role.empty() ? "it names" : Beside(later) + " is") +
                        " the same file as " + (earlier.role.empty() ? "" : Beside(earlier) + " of ") +
                        Lead(earlier) + "; give each output a file of its own.";
                return true;
            }
    return false;
}

bool CheckFileOutputs(const Options& options, std::string& error)
{
    if (!options.videoPath.empty() && (Ffmpeg = FindFfmpeg()).empty()) {
        error = "--video needs the ffmpeg program, which is not on PATH: install it (Debian: apt-get install ffmpeg).";
        return false;
    }
    std::vector<NamedOutput> named = OutputsNamed(options);
    if (Clash(named, error))
        return false;
    for (const NamedOutput& output : named)
        if (int failure = CheckOutputFile(output.path)) {
            error = Lead(output) + ": " + (output.role.empty() ? "the file" : Beside(output)) +
                    " cannot be made: " + strerror(failure) + ".";
            return false;
        }
    return true;
}

// A shot not taken because the run ended first fails the run (no file was made for
// it); after a stop with a message of its own, that message says it all.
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
    bool inspected = false; // with the inspector's panel
};
static ShotState Shots;

static void TakeShot(int64_t index)
{
    if (Shots.finished)
        return;
    size_t i = static_cast<size_t>(index);
    Shots.taken[i] = true;
    std::string problem;
    if (!SaveScreenshot(Shots.shots[i].path, problem, Shots.inspected) && Shots.problem.empty()) {
        Shots.problem = problem;
        SessionStopForOutput(problem);
    }
}

static void AddShots(const Options& options)
{
    Shots = ShotState();
    Shots.shots = options.shots;
    Shots.inspected = options.inspect;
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

// A file that could be made before the run and cannot now (it was taken away meanwhile).
static bool Opened(bool opened, const char* option, const std::string& path, std::string& error)
{
    if (!opened)
        error = std::string(option) + " '" + path + "': the file cannot be made: " + strerror(errno) + ".";
    return opened;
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
        if (!Opened(TraceFileOpen(options.tracePath), "--trace", options.tracePath, error))
            return false;
        SessionOutput trace;
        trace.finish = [](std::string& problem) { return TraceFileClose(problem); };
        SessionAddOutput(trace);
    }
    if (!options.wavPath.empty()) {
        if (!Opened(WavOpen(options.wavPath), "--wav", options.wavPath, error))
            return false;
        SessionOutput wav;
        wav.sound = WavWrite;
        wav.finish = [](std::string& problem) { return WavClose(problem); };
        wav.tail = true;
        SessionAddOutput(wav);
    }
    if (!options.videoPath.empty()) {
        if (!VideoOpen(Ffmpeg, options.videoPath, options.videoWidth, options.videoHeight, options.inspect, error))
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
