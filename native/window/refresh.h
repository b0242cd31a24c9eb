// Which of the VGA's frames a display takes: the VGA makes 70 a second and most
// displays show 60, so only the frames that the display takes are paced and shown,
// and a vsynced present never holds the clock back. A display at 70 Hz or more
// shows every frame.
#pragma once
#include "machine/vpc/clock.h"

struct DisplayRefresh {
    Nanoseconds next = 0; // when the display takes its next picture
};

// Whether a display refreshing `hertz` times a second shows the frame complete at `time`.
bool DisplayTakesFrame(DisplayRefresh& refresh, Nanoseconds time, int hertz);
