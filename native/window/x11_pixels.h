// The window's own pixels on X11, shared with the X server and sent without a round
// trip (x11_pixels.cpp).
#pragma once
#include <SDL.h>
#include "machine/vpc/picture.h"

// Takes over the window's pixels; false where the window is not on X11 or the server
// shares no memory, and SDL's window surface serves instead.
bool X11PixelsOpen(SDL_Window* window);
void X11PixelsClose();
// The pixels to draw into at the window's size now, all but the picture's place;
// false when they could not be made.
bool X11PixelsTarget(SDL_Window* window, PixelTarget& target);
// Sends the rectangles drawn to the display.
void X11PixelsSend(const DrawnRect* rects, int count);
// Reads what the server sent, taking its reports on the pixels; true when other
// events wait for SDL's event pump (always, where the pixels are not on X11).
bool X11PixelsEventsWaiting();
