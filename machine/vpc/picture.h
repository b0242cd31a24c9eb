// The screen as a front end shows it: what changed on the screen of the machine in use
// since the front end last drew it, found from the 8-bit frame buffer or the text cells and the DAC,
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

// A piece of a picture row: columns first to last.
struct PictureSpan {
    int first, last;
};
typedef void (*PieceDrawer)(const int* starts, const uint8_t* row, PictureSpan piece, const uint32_t* colors,
                            uint32_t* out);
const int PictureMostWidth = 640, PictureMostHeight = 400;

// What a front end last drew, to draw only what changed: each front end that shows
// the screen owns one.
struct PictureCache {
    // The changed pieces of each picture row: pieces[rowStart[y]] up to rowStart[y + 1].
    PictureSpan pieces[PictureMostHeight * 80 / 2];
    int rowStart[PictureMostHeight + 1];
    uint8_t shownFrame[320 * 200];                             // the frame buffer as last drawn
    uint8_t textIndices[PictureMostWidth * PictureMostHeight]; // the text screen as DAC indices
    uint32_t shownLooks[80 * 25];
    uint32_t shownColors[256];
    int shownMode = -1; // none: the next draw draws everything
    PixelTarget shownTarget;
    // The target column where each picture column starts (the last entry the picture's
    // right edge), and the drawer for that scale: both set when everything is drawn,
    // since they change only with the mode or the target.
    int starts[PictureMostWidth + 1];
    PieceDrawer draw;
};

// The screen's size in its mode: 320x200 in mode 13h, 640x400 in text mode.
void PictureSourceSize(int& width, int& height);
// Draws what changed since the last draw, or everything (the black bars too) after
// PictureForget, a mode change or another target; the rectangles drawn go into
// `drawn` (room for MostDrawnRects), their number is returned.
int PictureDraw(PictureCache& cache, const PixelTarget& target, DrawnRect* drawn);
// The target's pixels were lost: the next draw draws everything.
void PictureForget(PictureCache& cache);
