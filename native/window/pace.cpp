// The window's clock: virtual time kept on the wall clock, once for each frame that
// the display shows.
#include <time.h>
#include "native/window/window.h"
#include "session/session.h"

static Nanoseconds WallStart; // the monotonic clock at VirtualStart
static Nanoseconds VirtualStart;
static Nanoseconds NextRefresh;   // when the display takes its next picture

static Nanoseconds WallNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * NsPerSecond + now.tv_nsec;
}

// The VGA makes 70 frames a second and most displays show 60: only the frames that
// the display takes are paced and shown, so that a vsynced present never holds the
// clock back. A display at 70 Hz or more shows every frame.
static bool DisplayTakesFrame(Nanoseconds time)
{
    Nanoseconds period = NsPerSecond / WindowRefreshHertz();
    if (time + period / 2 < NextRefresh)
        return false;
    NextRefresh = time > NextRefresh + period ? time + period : NextRefresh + period;
    return true;
}

// One sleep until the wall clock reaches the virtual clock, then the window's events
// and the sound gathered since the last shown frame (one or two VGA frames ago).
static void Pace()
{
    Nanoseconds ahead = (VpcNow() - VirtualStart) - (WallNow() - WallStart);
    if (ahead > 0) {
        timespec pause = {static_cast<time_t>(ahead / NsPerSecond), static_cast<long>(ahead % NsPerSecond)};
        nanosleep(&pause, nullptr);
    }
    WindowPumpEvents();
    AudioFlush();
}

void WindowAttachToSession()
{
    WallStart = WallNow();
    VirtualStart = VpcNow();
    NextRefresh = VirtualStart;
    SessionOutput speaker;
    speaker.sound = AudioQueue;
    SessionAddOutput(speaker);
    // The screen stays on show after the run, for the prompt.
    VpcOnRetrace([](int64_t) {
        if (!DisplayTakesFrame(VpcNow()))
            return;
        Pace();
        WindowPresent();
    });
}
