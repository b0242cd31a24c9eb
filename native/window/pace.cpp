// The window's clock: virtual time kept on the wall clock, each retrace shown.
#include <SDL.h>
#include <algorithm>
#include "native/window/window.h"
#include "session/session.h"

static uint64_t WallStart; // performance counter at VirtualStart
static Nanoseconds VirtualStart;

// Sleeps until the wall clock reaches the virtual clock, in one sleep where it can:
// the virtual PC calls this at every event, at least once a frame, so a key pressed
// meanwhile still arrives within a frame.
void WindowPace()
{
    WindowPumpEvents();
    uint64_t frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        uint64_t elapsed = SDL_GetPerformanceCounter() - WallStart;
        Nanoseconds wall = static_cast<Nanoseconds>(static_cast<__int128>(elapsed) * NsPerSecond / frequency);
        Nanoseconds ahead = (VpcNow() - VirtualStart) - wall;
        if (ahead <= 0)
            break;
        SDL_Delay(static_cast<uint32_t>(std::min<Nanoseconds>(ahead / NsPerMs + 1, 20)));
        WindowPumpEvents();
    }
}

void WindowAttachToSession()
{
    WallStart = SDL_GetPerformanceCounter();
    VirtualStart = VpcNow();
    SessionOutput speaker;
    speaker.sound = AudioQueue;
    SessionAddOutput(speaker);
    // The screen stays on show after the run, for the prompt.
    VpcOnRetrace([](int64_t) {
        WindowPace();
        WindowPresent();
    });
    VpcOnAdvance(WindowPace);
}
