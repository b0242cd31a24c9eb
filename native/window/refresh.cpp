// The display's refreshes against the VGA's frames.
#include "native/window/refresh.h"

// A frame more than half a refresh before the display's next one is skipped; after a
// stall the display's refreshes start again from the frame shown.
bool DisplayTakesFrame(DisplayRefresh& refresh, Nanoseconds time, int hertz)
{
    Nanoseconds period = NsPerSecond / hertz;
    if (time + period / 2 < refresh.next)
        return false;
    refresh.next = time > refresh.next + period ? time + period : refresh.next + period;
    return true;
}
