// The window's clock: virtual time kept on the wall clock, once for each frame that
// the display shows.
#include <time.h>
#include "native/window/refresh.h"
#include "native/window/window.h"
#include "session/session.h"

static Nanoseconds WallStart; // the monotonic clock at VirtualStart
static Nanoseconds VirtualStart;
static DisplayRefresh Refresh;
static ShownFrames Frames;

static Nanoseconds WallNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * NsPerSecond + now.tv_nsec;
}

// One sleep until the wall clock reaches the virtual clock, then the window's events
// and the sound gathered since the last shown frame (one or two VGA frames ago).
static void Pace()
{
    Nanoseconds ahead = (VpcNow() - VirtualStart) - (WallNow() - WallStart);
    Frames.shown++;
    if (ahead <= -NsPerSecond / WindowRefreshHertz())
        Frames.missed++;
    if (ahead > 0) {
        timespec pause = {static_cast<time_t>(ahead / NsPerSecond), static_cast<long>(ahead % NsPerSecond)};
        nanosleep(&pause, nullptr);
    }
    WindowPumpEvents();
    AudioFlush();
}

ShownFrames WindowShownFrames() { return Frames; }

void WindowAttachToSession()
{
    Frames = ShownFrames{0, 0};
    WallStart = WallNow();
    VirtualStart = VpcNow();
    Refresh.next = VirtualStart;
    SessionOutput speaker;
    speaker.sound = AudioQueue;
    SessionAddOutput(speaker);
    // The screen stays on show after the run, for the prompt.
    VpcOnRetrace([](int64_t) {
        if (!DisplayTakesFrame(Refresh, VpcNow(), WindowRefreshHertz()))
            return;
        Pace();
        WindowPresent();
    });
}
