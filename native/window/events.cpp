// The window's event pump: keys go to the keyboard, closing the window ends the run.
#include <SDL.h>
#include "native/window/window.h"
#include "session/session.h"

void WindowPumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            throw SessionStop{0, StopReason::Closed, nullptr};
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            WindowHandleKey(event.key);
    }
}
