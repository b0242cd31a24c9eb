// Drawing the logo and moving its palette to the DAC and to a palette buffer. The
// picture and palette themselves are generated from assets/logo.png.
#include "effects/logo.h"
#include "video/vga.h"

void DrawLogo(uint8_t x, uint8_t y)
{
    for (uint16_t r = 0; r <= LogoHeight - 1; ++r)
        for (uint16_t c = 0; c <= LogoWidth - 1; ++c)
            FarWrite(FrameBufferSegment, static_cast<uint16_t>((y + r) * 320u + x + 1 + c),
                     LogoImage[r * LogoStride + c]);
}

void ShowLogoPalette()
{
    for (uint16_t i = 0; i <= 255; ++i)
        SetDacColor(static_cast<uint8_t>(i), LogoPalette[3 * i + 2], LogoPalette[3 * i + 1], LogoPalette[3 * i]);
}

void LogoPaletteToWork(Palette& work)
{
    for (uint16_t i = 0; i <= 255; ++i) {
        work[3 * i] = LogoPalette[3 * i + 2];
        work[3 * i + 1] = LogoPalette[3 * i + 1];
        work[3 * i + 2] = LogoPalette[3 * i];
    }
}
