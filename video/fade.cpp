// The palette fade: lowers every component of a range by one per step, 64 steps,
// writing the range to the DAC and waiting after each step.
#include "video/fade.h"
#include "video/vga.h"

void FadePaletteOut(Palette& palette, uint8_t first, uint8_t last, uint8_t delay)
{
    for (uint8_t step = 0; step < 64; step++) {
        for (uint16_t index = first; index <= last; index++) {
            uint8_t* entry = palette + index * 3;
            for (uint8_t component = 0; component < 3; component++)
                if (entry[component] > 0)
                    entry[component]--;
            SetDacColor(static_cast<uint8_t>(index), entry[0], entry[1], entry[2]);
        }
        DelayMs(delay);
    }
}
