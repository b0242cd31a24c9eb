// The picture: the virtual VGA's screen as RGBA for the canvas, 320x200 in mode 13h
// and 640x400 in text mode, each frame exactly as the headless build's shot of it.
// Only the rows that changed since the last picture shown are converted and put on
// the canvas: in text mode most frames change none.
#include <emscripten.h>
#include <string.h>
#include "machine/vpc/vpc.h"
#include "web/front.h"
#include "web/page.h"

static uint32_t Screen[640 * 400]; // 0xRRGGBB, as the virtual PC renders it
static uint32_t Shown[640 * 400];  // the picture on the canvas now
static uint8_t Rgba[640 * 400 * 4];
static int Width, Height, ShownWidth;
static int FirstChanged, ChangedRows;
static Nanoseconds DrawnAt;

void ForgetShownScreen() { ShownWidth = 0; }

static void ConvertRow(int row)
{
    const uint32_t* from = &Screen[row * Width];
    uint8_t* to = &Rgba[4 * row * Width];
    for (int x = 0; x < Width; x++) {
        to[4 * x] = static_cast<uint8_t>(from[x] >> 16);
        to[4 * x + 1] = static_cast<uint8_t>(from[x] >> 8);
        to[4 * x + 2] = static_cast<uint8_t>(from[x]);
        to[4 * x + 3] = 0xFF;
    }
}

void DrawScreen()
{
    VpcRenderScreen(Screen, Width, Height);
    DrawnAt = VpcNow();
    bool whole = Width != ShownWidth;
    int first = Height, last = -1;
    size_t rowBytes = static_cast<size_t>(Width) * sizeof(uint32_t);
    for (int row = 0; row < Height; row++) {
        if (!whole && memcmp(&Screen[row * Width], &Shown[row * Width], rowBytes) == 0)
            continue;
        first = row < first ? row : first;
        last = row;
    }
    for (int row = first; row <= last; row++)
        ConvertRow(row);
    FirstChanged = first;
    ChangedRows = last < first ? 0 : last - first + 1;
}

void ShowScreen()
{
    if (!Width)
        return;
    size_t offset = static_cast<size_t>(FirstChanged) * Width;
    memcpy(&Shown[offset], &Screen[offset], static_cast<size_t>(ChangedRows) * Width * sizeof(uint32_t));
    ShownWidth = Width;
    WebShowPicture(Rgba, Width, Height, FirstChanged, ChangedRows, static_cast<double>(DrawnAt));
    ChangedRows = 0;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* WebTextMemory() { return VpcMemory() + TextAddress; }
