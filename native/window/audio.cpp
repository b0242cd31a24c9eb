// The sound device: the OPL2's output queued as it is rendered in virtual time,
// which the window keeps on the wall clock.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include "machine/vpc/opl2.h"
#include "native/window/window.h"

static SDL_AudioDeviceID Device;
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
    wanted.samples = 512; // about 10 ms a buffer
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!Device) {
        error = "No audio device (" + std::string(SDL_GetError()) + "): the intro runs silent.";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

// The sound is rendered in step with the paced clock, in pieces at most a frame
// (14 ms) apart: a cushion of 30 ms keeps the device from running dry between them,
// and the queue never holds more than 60 ms, so that with the device's 10 ms buffer
// the sound stays well under 100 ms behind the picture.
const uint32_t CushionBytes = OplSampleRate * 4 * 30 / 1000;
const uint32_t MostQueuedBytes = OplSampleRate * 4 * 60 / 1000;

void AudioQueue(const int16_t* frames, int count)
{
    if (!Device)
        return;
    uint32_t queued = SDL_GetQueuedAudioSize(Device);
    if (queued == 0) { // the start, or the device ran dry while the window was held
        static const uint8_t silence[CushionBytes] = {};
        SDL_QueueAudio(Device, silence, CushionBytes);
    } else if (queued > MostQueuedBytes) { // the clock caught up after a stall: skip ahead
        return;
    }
    SDL_QueueAudio(Device, frames, static_cast<uint32_t>(count) * 4);
}

void AudioClose()
{
    if (!Device)
        return;
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
