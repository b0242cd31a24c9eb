// The window's event pump: keys go to the keyboard, closing the window ends the run,
// and a note in the title ends in its time.
#include <SDL.h>
#include "native/window/window.h"
#include "native/window/x11_pixels.h"
#include "session/session.h"

// One pump of the display's connection when it brought something, then every event.
void WindowPumpEvents()
{
    if (X11PixelsEventsWaiting())
        SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_QUIT)
            throw SessionStop{0, StopReason::Closed, nullptr};
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            WindowHandleKey(event.key);
    }
    WindowEndTitleNote();
}
