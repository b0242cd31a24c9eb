// The screen as a front end shows it: what changed on the virtual VGA's screen since
// it was last drawn, found from the 8-bit frame buffer or the text cells and the DAC,
// and drawn scaled into a host's 32-bit pixels (the window's, the page's canvas).
#pragma once
#include <stdint.h>

// Where the picture goes in a target's pixels.
struct PictureRect {
    int x, y, width, height;
};

// 32-bit pixels to draw into, and where the picture goes in them.
struct PixelTarget {
    uint8_t* pixels;
    int pitch; // bytes a row
    int width, height;
    PictureRect picture;
    int redShift, greenShift, blueShift;
    uint32_t opaque; // the alpha bits, all set, or none
};

// A rectangle of the target that was drawn.
struct DrawnRect {
    int x, y, width, height;
};
const int MostDrawnRects = 400;

// The screen's size in its mode: 320x200 in mode 13h, 640x400 in text mode.
void PictureSourceSize(int& width, int& height);
// Draws what changed since the last draw, or everything (the black bars too) after
// PictureForget, a mode change or another target; the rectangles drawn go into
// `drawn` (room for MostDrawnRects), their number is returned.
int PictureDraw(const PixelTarget& target, DrawnRect* drawn);
// The target's pixels were lost: the next draw draws everything.
void PictureForget();
