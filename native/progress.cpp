// The progress line of a long headless run, kept up to date twice a second.
#include "native/progress.h"
#include <errno.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
#include "session/session.h"

// Shared by Show and the finishing step: the wall time at the start, the time of the last line
// printed, and whether any line was printed.
static double Started;
static double LastShown;
static bool Shown;

static double WallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

static void Show(int64_t)
{
    double wall = WallSeconds();
    // Nothing is printed in the first wall-clock second, then at most one line each half second:
    // after a line at 1.2 s, a tick at 1.5 s prints nothing.
    if (wall - Started < 1 || wall - LastShown < 0.5)
        return;
    LastShown = wall;
    Shown = true;
    double virtualSeconds = VpcNow() / 1e9;
    fprintf(stderr, "\r%s: %.1f s of the intro, %.0fx real time ", program_invocation_short_name, virtualSeconds,
            virtualSeconds / (wall - Started));
    fflush(stderr);
}

void ShowProgressOnTerminal()
{
    if (!isatty(2))
        return;
    Started = LastShown = WallSeconds();
    Shown = false;
    VpcOnTick(Show);
    SessionOutput line;
    // Ends the line with a newline only if one was printed, so a short run leaves the terminal
    // untouched.
    line.finish = [](std::string&) {
        if (Shown)
            fprintf(stderr, "\n");
        return true;
    };
    SessionAddOutput(line);
}
