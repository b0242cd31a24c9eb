// The sound device: the OPL2's output, rendered in virtual time, which the window
// keeps on the wall clock, queued once a shown frame.
#include <SDL.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include "machine/vpc/opl2.h"
#include "native/window/audio_queue.h"
#include "native/window/window.h"

static SDL_AudioDeviceID Device;
// The device takes about 21 ms of sound at a time, waking its thread 48 times a second.
const int DeviceFrames = 1024;
static bool OpenDevice(std::string& error);

// ALSA prints its own diagnostics while SDL looks for a device; the user gets our
// one line instead.
static int QuietStderr()
{
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, 2);
        close(null);
    }
    return saved;
}

static void RestoreStderr(int saved)
{
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
}

bool AudioOpen(std::string& error)
{
    int saved = QuietStderr();
    bool opened = OpenDevice(error);
    RestoreStderr(saved);
    return opened;
}

static bool OpenDevice(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = "No audio device (" + std::string(SDL_GetError()) + "): the intro runs silent.";
        return false;
    }
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = OplSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceFrames;
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!Device) {
        error = "No audio device (" + std::string(SDL_GetError()) + "): the intro runs silent.";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

AudioPlan PlanAudio(int queuedFrames, int gatheredFrames)
{
    if (queuedFrames == 0 && gatheredFrames < CushionFrames) // the start, or the device ran dry
        return {CushionFrames - gatheredFrames, true};
    return {0, queuedFrames + gatheredFrames <= MostQueuedFrames}; // else the clock catches up after a stall
}

// The sound rendered since the last shown frame, sent to the device in one piece.
static int16_t Gathered[2 * MostQueuedFrames];
static int GatheredFrames;

void AudioFlush()
{
    if (!Device || GatheredFrames == 0)
        return;
    int frames = GatheredFrames;
    GatheredFrames = 0;
    AudioPlan plan = PlanAudio(static_cast<int>(SDL_GetQueuedAudioSize(Device) / 4), frames);
    static const int16_t silence[2 * CushionFrames] = {};
    if (plan.silence > 0)
        SDL_QueueAudio(Device, silence, static_cast<uint32_t>(plan.silence) * 4);
    if (plan.keep)
        SDL_QueueAudio(Device, Gathered, static_cast<uint32_t>(frames) * 4);
}

void AudioQueue(const int16_t* frames, int count)
{
    if (!Device)
        return;
    while (count > 0) {
        int room = static_cast<int>(sizeof Gathered / sizeof Gathered[0] / 2) - GatheredFrames;
        int taken = count < room ? count : room;
        memcpy(Gathered + 2 * GatheredFrames, frames, static_cast<size_t>(taken) * 4);
        GatheredFrames += taken;
        frames += 2 * taken;
        count -= taken;
        if (count > 0)
            AudioFlush();
    }
}

void AudioClose()
{
    GatheredFrames = 0;
    if (!Device)
        return;
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
