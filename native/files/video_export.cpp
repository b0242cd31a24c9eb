// Video files through ffmpeg: raw RGB frames on its standard input and raw PCM on
// its descriptor 3. Both pipes are fed from one poll loop, so that ffmpeg waiting on
// one stream can never stall the run writing the other. ffmpeg writes a temporary
// beside the video, renamed into place only when it has exited with success; an
// ffmpeg that stops working (a full disk, a fault) is ended, never waited on for ever.
#include "native/files/video_export.h"
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include "machine/vpc/opl2.h"
#include "machine/vpc/vpc.h"
#include "native/files/inspected.h"
#include "native/files/output_file.h"
#include "session/session.h"

extern char** environ;

// One pipe to ffmpeg and the bytes it has not taken yet.
struct Stream {
    int fd = -1;
    std::vector<uint8_t> pending;
    size_t start = 0; // bytes of `pending` already written
};

// ffmpeg reads its inputs by whole packets (1,024 sound frames, 20 ms) and opens them
// one after the other, so it may want sound the run has not made yet before it takes
// the next picture: frames wait in memory for up to this long instead of blocking.
const int MostFramesWaiting = 12;

// ffmpeg has stopped when for this long it has neither taken a byte nor used CPU time;
// it is then ended with SIGTERM, and with SIGKILL if it is still there after the second
// figure. A working ffmpeg finishing its file after the input's end (encoders flushing
// the frames they hold back, the MP4's index moved to the front) keeps using CPU time,
// however busy the machine; it gets at most the third figure.
const double StallSeconds = 5;
const double KillSeconds = 2;
const double LongestFinishSeconds = 120;
// How often a wait on ffmpeg looks at the signals and the clock.
const int LookMs = 100;

static pid_t Encoder;
static Stream Video, Audio;
static std::string VideoPath;
static OutputFile Output;      // the temporary ffmpeg writes
static std::string BreakReason; // the sentence of a run stopped for the video
static long EncoderCpu;         // ffmpeg's CPU time at the last look, in clock ticks
static timespec LastProgress;   // when ffmpeg last took data or used CPU time
static int StopsAtClose;        // stop requests when the run ended
static int Width, Height;
static bool Inspected;
static std::vector<uint8_t> Frame;
static int64_t FramesSent;
static int64_t AudioFramesSent;
static bool Broken;    // ffmpeg stopped reading: the run is pointless
static bool Progress;  // a progress line is on the terminal
static timespec Started;

// Whether the name ends in `suffix` (lower case), in any case.
static bool EndsWith(const std::string& text, const char* suffix)
{
    size_t length = strlen(suffix);
    if (text.size() <= length)
        return false;
    for (size_t i = 0; i < length; i++)
        if (tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i])
            return false;
    return true;
}

std::string FindFfmpeg()
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string::npos)
            return "";
        start = colon + 1;
    }
}

bool VideoContainerKnown(const std::string& path) { return EndsWith(path, ".mp4") || EndsWith(path, ".webm"); }

void ScalePicture(const uint32_t* pixels, int width, int height, uint8_t* rgb, int outWidth, int outHeight)
{
    static std::vector<int> columns;
    columns.resize(outWidth);
    for (int x = 0; x < outWidth; x++)
        columns[x] = x * width / outWidth;
    for (int y = 0; y < outHeight; y++) {
        const uint32_t* row = pixels + y * height / outHeight * width;
        for (int x = 0; x < outWidth; x++) {
            uint32_t pixel = row[columns[x]];
            *rgb++ = static_cast<uint8_t>(pixel >> 16);
            *rgb++ = static_cast<uint8_t>(pixel >> 8);
            *rgb++ = static_cast<uint8_t>(pixel);
        }
    }
}

// The encoders: H.264 and AAC for MP4 players everywhere; VP9 and Opus for WebM.
// Opus and most AAC players want 48 kHz, so the OPL2's 49,716 Hz is resampled.
// `path` names the container; ffmpeg writes `file`, its temporary.
static std::vector<std::string> EncoderArguments(const std::string& ffmpeg, const std::string& path,
                                                 const std::string& file)
{
    char size[32], rate[32], audioRate[16];
    snprintf(size, sizeof size, "%dx%d", Width, Height);
    snprintf(rate, sizeof rate, "%d/%d", VgaRateNumerator, VgaRateDenominator);
    snprintf(audioRate, sizeof audioRate, "%d", OplSampleRate);
    std::vector<std::string> arguments = {
        ffmpeg, "-hide_banner", "-loglevel", "error", "-nostats", "-nostdin", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", rate, "-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "1",
        "-i", "pipe:0",
        "-f", "s16le", "-ar", audioRate, "-ac", "2", "-thread_queue_size", "1024",
        "-probesize", "32", "-analyzeduration", "1", "-i", "pipe:3",
        "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p", "-ar", "48000"};
    std::vector<std::string> codecs;
    if (EndsWith(path, ".webm"))
        codecs = {"-c:v", "libvpx-vp9", "-deadline", "good", "-cpu-used", "5", "-row-mt", "1", "-crf", "24",
                  "-b:v", "0", "-c:a", "libopus", "-b:a", "160k", "-f", "webm"};
    else
        codecs = {"-c:v", "libx264", "-preset", "fast", "-crf", "16", "-c:a", "aac", "-b:a", "192k",
                  "-movflags", "+faststart", "-f", "mp4"};
    arguments.insert(arguments.end(), codecs.begin(), codecs.end());
    // "file:" keeps a name with a colon or a leading dash from being read as something else.
    arguments.push_back("file:" + file);
    return arguments;
}

// A pipe whose ends stay out of the child unless handed over, both above the
// descriptors the child is given (0 and 3).
static bool OpenPipe(int& readEnd, int& writeEnd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
    writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    close(ends[0]);
    close(ends[1]);
    return readEnd >= 0 && writeEnd >= 0;
}

static double SecondsSince(const timespec& start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// ffmpeg's user and system time so far, in clock ticks, all its threads included; -1
// once it has gone.
static long CpuTicks(pid_t pid)
{
    char name[64];
    snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = fopen(name, "r");
    if (!file)
        return -1;
    char line[1024];
    size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = 0;
    // The command's name, in parentheses, may hold spaces: the fields after it count
    // from its closing one. utime and stime are the 14th and 15th fields.
    const char* at = strrchr(line, ')');
    unsigned long user = 0, system = 0;
    if (!at || sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return -1;
    return static_cast<long>(user + system);
}

static void NoteProgress() { clock_gettime(CLOCK_MONOTONIC, &LastProgress); }

// Whether ffmpeg has neither taken data nor used CPU time for StallSeconds.
static bool Stalled()
{
    if (SecondsSince(LastProgress) < 1)
        return false; // it took data a moment ago: no need to look at its CPU time
    long cpu = CpuTicks(Encoder);
    if (cpu != EncoderCpu) {
        EncoderCpu = cpu;
        NoteProgress();
    }
    return SecondsSince(LastProgress) > StallSeconds;
}

bool VideoOpen(const std::string& ffmpeg, const std::string& path, int width, int height, bool inspected,
               std::string& error)
{
    VideoPath = path;
    Inspected = inspected;
    // The panel is as high as the picture and half as wide (inspected.h).
    Width = inspected ? width * InspectedWidth / 640 : width;
    Height = height;
    Frame.assign(static_cast<size_t>(Width) * Height * 3, 0);
    Video = Stream();
    Audio = Stream();
    FramesSent = AudioFramesSent = 0;
    Broken = Progress = false;
    EncoderCpu = -1;

    int failure = 0;
    if (!CreateOutputFile(Output, path, failure)) {
        error = "--video '" + path + "': the file cannot be made: " + strerror(failure) + ".";
        return false;
    }
    int videoRead, audioRead;
    if (!OpenPipe(videoRead, Video.fd) || !OpenPipe(audioRead, Audio.fd)) {
        error = "Cannot make pipes to ffmpeg.";
        AbandonOutputFile(Output);
        return false;
    }
    std::vector<std::string> arguments =
        EncoderArguments(ffmpeg, path, Output.temporary.empty() ? path : Output.temporary);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, videoRead, 0);
    posix_spawn_file_actions_adddup2(&actions, audioRead, 3);
    // A group of its own: a Ctrl+C at the terminal stops the run, which then ends
    // both streams, so that ffmpeg completes the file instead of dying with us.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    int failed = posix_spawn(&Encoder, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(videoRead);
    close(audioRead);
    if (failed) {
        error = "Cannot start " + ffmpeg + ": " + strerror(failed) + ".";
        close(Video.fd);
        close(Audio.fd);
        AbandonOutputFile(Output);
        return false;
    }
    // A frame is megabytes: a larger pipe means fewer trips through the poll loop.
    fcntl(Video.fd, F_SETPIPE_SZ, 1 << 20);
    fcntl(Video.fd, F_SETFL, O_NONBLOCK);
    fcntl(Audio.fd, F_SETFL, O_NONBLOCK);
    Progress = isatty(2);
    clock_gettime(CLOCK_MONOTONIC, &Started);
    NoteProgress();
    return true;
}

// ffmpeg stopped reading: the rest of the run would be for nothing.
static void Break()
{
    Broken = true;
    BreakReason = "ffmpeg stopped taking the video before the end of the run: '" + VideoPath +
                  "' is not complete and was not kept.";
    throw SessionStop{2, StopReason::OutputFailed, BreakReason.c_str()};
}

// Writes what the pipe takes now; false when ffmpeg no longer reads it.
static bool Feed(Stream& stream)
{
    size_t size = stream.pending.size() - stream.start;
    if (size == 0)
        return true;
    ssize_t written = write(stream.fd, stream.pending.data() + stream.start, size);
    if (written < 0)
        return errno == EAGAIN || errno == EINTR;
    if (written > 0)
        NoteProgress();
    stream.start += static_cast<size_t>(written);
    if (stream.start == stream.pending.size()) {
        stream.pending.clear();
        stream.start = 0;
    } else if (stream.start > stream.pending.size() / 2) {
        stream.pending.erase(stream.pending.begin(), stream.pending.begin() + static_cast<ptrdiff_t>(stream.start));
        stream.start = 0;
    }
    return true;
}

static size_t Backlog(const Stream& stream) { return stream.pending.size() - stream.start; }

// Feeds both pipes whenever ffmpeg takes data, until no more than `videoBacklog`
// bytes of video wait (and, when `drain`, no audio either); false when ffmpeg no longer
// reads or has stalled. While the run goes on, a stop asked for (a signal, another
// output that failed) is thrown from here; once it has ended, a new one gives up.
static bool Pump(size_t videoBacklog, bool drain)
{
    while (Backlog(Video) > videoBacklog || (drain && Backlog(Audio) > 0)) {
        pollfd fds[2] = {{Video.fd, static_cast<short>(Backlog(Video) ? POLLOUT : 0), 0},
                         {Audio.fd, static_cast<short>(Backlog(Audio) ? POLLOUT : 0), 0}};
        int ready = poll(fds, 2, LookMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (!drain)
            SessionCheckStop();
        else if (SessionStopRequests() != StopsAtClose)
            return false;
        if (ready > 0 && ((fds[0].revents && !Feed(Video)) || (fds[1].revents && !Feed(Audio))))
            return false;
        if (Stalled())
            return false;
    }
    return true;
}

static void Append(Stream& stream, const uint8_t* data, size_t size)
{
    stream.pending.insert(stream.pending.end(), data, data + size);
    if (!Feed(stream))
        Break();
}

static double VideoSeconds() { return double(FramesSent) * VgaRateDenominator / VgaRateNumerator; }

static void ShowProgress()
{
    double wall = SecondsSince(Started);
    fprintf(stderr, "\r%s: recording %s: %.1f s of the intro, %.1fx real time ", program_invocation_short_name, VideoPath.c_str(),
            VideoSeconds(), wall > 0 ? VideoSeconds() / wall : 0.0);
    fflush(stderr);
}

void VideoAddFrame()
{
    if (Broken)
        return;
    static uint32_t pixels[InspectedWidth * InspectedHeight];
    int width, height;
    RenderFileScreen(pixels, width, height, Inspected);
    ScalePicture(pixels, width, height, Frame.data(), Width, Height);
    Append(Video, Frame.data(), Frame.size());
    if (!Pump(Frame.size() * MostFramesWaiting, false))
        Break();
    FramesSent++;
    if (Progress && FramesSent % 35 == 0)
        ShowProgress();
}

void VideoAddAudio(const int16_t* frames, int count)
{
    if (Broken)
        return;
    Append(Audio, reinterpret_cast<const uint8_t*>(frames), static_cast<size_t>(count) * 4);
    AudioFramesSent += count;
}

// Waits up to `seconds` for ffmpeg to exit; whether it did, its status in `status`.
static bool Reaped(double seconds, int& status)
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        pid_t pid = waitpid(Encoder, &status, WNOHANG);
        if (pid == Encoder)
            return true;
        if (pid < 0 && errno != EINTR) {
            status = -1; // not an exit: a failure
            return true;
        }
        if (SecondsSince(start) > seconds)
            return false;
        usleep(LookMs * 1000);
    }
}

// After its input's end: ffmpeg's exit status, or false once it has been ended for
// stalling, for taking too long or for a new stop asked for meanwhile.
static bool EncoderFinished(int& status)
{
    // The grace counts from ffmpeg's last sign of work: one that had already stalled
    // while it was fed is ended at once.
    timespec closed;
    clock_gettime(CLOCK_MONOTONIC, &closed);
    while (!Reaped(LookMs / 1000.0, status))
        if (Stalled() || SecondsSince(closed) > LongestFinishSeconds || SessionStopRequests() != StopsAtClose) {
            // Its own group: whatever it started ends with it.
            kill(-Encoder, SIGTERM);
            if (!Reaped(KillSeconds, status)) {
                kill(-Encoder, SIGKILL);
                Reaped(LongestFinishSeconds, status);
            }
            return false;
        }
    return true;
}

bool VideoClose(std::string& error)
{
    StopsAtClose = SessionStopRequests();
    bool sent = !Broken && Pump(0, true);
    close(Video.fd);
    close(Audio.fd);
    Video = Stream();
    Audio = Stream();
    int status = 0;
    bool finished = EncoderFinished(status);
    if (Progress)
        fprintf(stderr, "\n");
    if (!finished) {
        AbandonOutputFile(Output);
        error = "ffmpeg stopped working on the video '" + VideoPath + "' and was ended; the video was not kept.";
        return false;
    }
    if (!sent || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        AbandonOutputFile(Output);
        error = "ffmpeg could not write the video '" + VideoPath + "'; the video was not kept.";
        return false;
    }
    if (!PublishOutputFile(Output, error))
        return false;
    printf("Wrote %s: %dx%d at %.3f frames a second, %lld frames (%.2f s), sound %.2f s.\n", VideoPath.c_str(),
           Width, Height, double(VgaRateNumerator) / VgaRateDenominator, static_cast<long long>(FramesSent),
           VideoSeconds(), double(AudioFramesSent) / OplSampleRate);
    return true;
}
