// The picture: the virtual VGA's screen as RGBA for the canvas, 320x200 in mode 13h
// and 640x400 in text mode, each frame exactly as the headless build's shot of it.
#include <emscripten.h>
#include "machine/vpc/vpc.h"
#include "web/front.h"
#include "web/page.h"

static uint32_t Screen[640 * 400]; // 0xRRGGBB, as the virtual PC renders it
static uint8_t Rgba[640 * 400 * 4];
static int Width, Height;
static Nanoseconds DrawnAt;

void DrawScreen()
{
    VpcRenderScreen(Screen, Width, Height);
    DrawnAt = VpcNow();
    for (int i = 0; i < Width * Height; i++) {
        Rgba[4 * i] = static_cast<uint8_t>(Screen[i] >> 16);
        Rgba[4 * i + 1] = static_cast<uint8_t>(Screen[i] >> 8);
        Rgba[4 * i + 2] = static_cast<uint8_t>(Screen[i]);
        Rgba[4 * i + 3] = 0xFF;
    }
}

void ShowScreen()
{
    if (Width)
        WebShowPicture(Rgba, Width, Height, static_cast<double>(DrawnAt));
}

EMSCRIPTEN_KEEPALIVE const uint8_t* WebTextMemory() { return VpcMemory() + TextAddress; }
