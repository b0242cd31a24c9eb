// The screen and the inspector's panel side by side.
#include "native/files/inspected.h"
#include <string.h>
#include "machine/vpc/vpc.h"

Inspector RunInspector;

void RenderInspected(uint32_t* pixels)
{
    // Drawn first, so the panel copied below shows the facts of this same frame.
    InspectorDraw(RunInspector, RunFacts{RunInspector.log.frames, 0, -1});
    // Static, so the 640x400 picture (about 1 MB) is never on the stack.
    static uint32_t screen[640 * 400];
    int width, height;
    VpcRenderScreen(screen, width, height);
    for (int y = 0; y < InspectedHeight; y++) {
        uint32_t* out = pixels + y * InspectedWidth;
        // Nearest-row scaling of whatever size the screen has: with a height of 200, output row
        // 301 reads screen row 150.
        const uint32_t* row = screen + y * height / InspectedHeight * width;
        for (int x = 0; x < 640; x++)
            out[x] = row[x * width / 640];
        // The panel's row y fills the columns right of the picture's 640.
        memcpy(out + 640, RunInspector.pixels + y * PanelWidth, PanelWidth * sizeof(uint32_t));
    }
}

void RenderFileScreen(uint32_t* pixels, int& width, int& height, bool inspected)
{
    if (inspected) {
        RenderInspected(pixels);
        width = InspectedWidth;
        height = InspectedHeight;
    } else {
        VpcRenderScreen(pixels, width, height);
    }
}
