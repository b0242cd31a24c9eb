// The picture: the virtual VGA's screen as RGBA for the canvas, 320x200 in mode 13h
// and 640x400 in text mode, each frame exactly as the headless build's shot of it.
// Only what changed since the last picture is converted, and only the rows that hold
// it are put on the canvas: in text mode most frames change none.
#include <emscripten.h>
#include "machine/vpc/picture.h"
#include "machine/vpc/vpc.h"
#include "web/front.h"
#include "web/page.h"

static uint8_t Rgba[640 * 400 * 4];
static int Width, Height;
static int FirstChanged, EndChanged; // the rows drawn since the last picture shown
static Nanoseconds DrawnAt;
// What the canvas shows now, to convert only what changes.
static PictureCache Shown;

void ForgetShownScreen() { PictureForget(Shown); }

void DrawScreen()
{
    PictureSourceSize(Width, Height);
    DrawnAt = VpcNow();
    // Bytes red, green, blue, alpha in the canvas's order: little-endian words.
    PixelTarget target = {Rgba, Width * 4, Width, Height, {0, 0, Width, Height}, 0, 8, 16, 0xFF000000u};
    static DrawnRect drawn[MostDrawnRects];
    int count = PictureDraw(Shown, target, drawn);
    for (int i = 0; i < count; i++) {
        FirstChanged = drawn[i].y < FirstChanged ? drawn[i].y : FirstChanged;
        EndChanged = drawn[i].y + drawn[i].height > EndChanged ? drawn[i].y + drawn[i].height : EndChanged;
    }
}

void ShowScreen()
{
    if (!Width)
        return;
    int rows = EndChanged > FirstChanged ? EndChanged - FirstChanged : 0;
    WebShowPicture(Rgba, Width, Height, FirstChanged, rows, static_cast<double>(DrawnAt));
    FirstChanged = Height;
    EndChanged = 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* WebTextMemory() { return VpcMemory() + TextAddress; }
