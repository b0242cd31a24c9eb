// The window's icon: the installed program's icon, compiled in.
#include <SDL.h>
#include "native/window/window.h"

void WindowShowIcon(SDL_Window* window)
{
    // The surface wraps the compiled-in RGBA pixels, in rows of WindowIconSize times four bytes.
    // It is freed right after SDL_SetWindowIcon, and if it cannot be made, no icon is set.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(WindowIconPixels), WindowIconSize,
                                                           WindowIconSize, 32, WindowIconSize * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
