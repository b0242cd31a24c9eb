// The inspector's panel in the window (panel.cpp): where it and the picture go, what
// the pointer points at, and the panel drawn into the window's pixels.
#pragma once
#include <stdint.h>
#include "machine/vpc/picture.h"

// Where the 4:3 picture and the panel beside it go in an output of that many pixels:
// the two as high as each other, the panel half as wide as the picture (2:1 together),
// the largest that fits, centred. With integer scaling the picture keeps whole pixels
// per scan line as FitPicture does.
void FitPictureAndPanel(int outputWidth, int outputHeight, bool integerScaling, PictureRect& picture,
                        PictureRect& panel);

// The panel's width beside a picture of that size: what opening it adds to a
// window, so that the picture keeps its size.
inline int PanelWidthBeside(const PictureRect& picture) { return 2 * picture.height - picture.width; }

// What the pointer at output pixel (x, y) is over: a pixel of the screen (in its
// source size, 320x200 or 640x400), a dot of the panel, or neither.
enum class PointerOver { Nothing, Picture, Panel };
struct PointerPlace {
    PointerOver over;
    int x, y;
};
PointerPlace PlacePointer(int x, int y, const PictureRect& picture, const PictureRect* panel, int sourceWidth,
                          int sourceHeight);

// The panel's pixels drawn into a target's rectangle, only the rows that changed since
// the last draw (all after PanelForget or another rectangle); the rectangles drawn go
// into `drawn`, their number is returned (at most `room`).
int DrawPanelInto(const uint32_t* panel, const PixelTarget& target, const PictureRect& place, DrawnRect* drawn,
                  int room);
void PanelForget();
