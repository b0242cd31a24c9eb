// The effect loop and the dot ribbons. Each ribbon is ribbon 0 a few frames ahead,
// so every pass erases ribbon 0's dots and the trail darkens as it ages.
#include "effects/effect.h"
#include "effects/logo.h"
#include "effects/scroller.h"
#include "effects/wave.h"
#include "video/vga.h"

uint8_t StartScanCode;

const uint16_t WavePeriod = 200;
const uint16_t LogoLeft = 61;  // where DrawLogo(60, 40) puts the picture
const uint16_t LogoTop = 40;

bool CoveredByLogo(uint16_t x, uint16_t y)
{
    // The logo's top row lies outside the box: dots there ignore the logo.
    if (!(LogoTop < y && y < LogoTop + LogoHeight && LogoLeft - 1 < x && x < LogoLeft + LogoWidth))
        return false;
    return LogoImage[(y - LogoTop) * LogoStride + (x - LogoLeft)] != 0;
}

void PlotBehindLogo(uint16_t x, uint16_t y, uint8_t colour)
{
    if (!CoveredByLogo(x, y))
        PutPixel(x, y, colour);
}

uint16_t RibbonX(const RibbonStrides& strides, const RibbonPhases& phases, uint16_t j, uint16_t k)
{
    return WaveA[(strides.StrideXA * k + 6 * j + phases.PhaseXA) % WavePeriod] +
           WaveB[(strides.StrideXB * k + 4 * j + phases.PhaseXB) % WavePeriod] + 60;
}

uint16_t RibbonY(const RibbonStrides& strides, const RibbonPhases& phases, uint16_t j, uint16_t k)
{
    return WaveA[(strides.StrideYA * k + 4 * j + phases.PhaseYA) % WavePeriod] +
           WaveB[(strides.StrideYB * k + 6 * j + phases.PhaseYB) % WavePeriod] - 10;
}

// Greys that brighten with the ribbon: 108, 113, ..., 153.
uint8_t RibbonColor(uint16_t j)
{
    return static_cast<uint8_t>(108 + 5 * j);
}

RibbonPhases StartPhases()
{
    return RibbonPhases{50, 130, 0, 70};
}

// The per-ribbon shifts (6j, 4j) are twice these advances, which is what makes
// ribbon j the image of ribbon 0 two j frames later.
void AdvancePhases(RibbonPhases& phases)
{
    phases.PhaseXA = (phases.PhaseXA + 3) % WavePeriod;
    phases.PhaseXB = (phases.PhaseXB + 2) % WavePeriod;
    phases.PhaseYA = (phases.PhaseYA + 2) % WavePeriod;
    phases.PhaseYB = (phases.PhaseYB + 3) % WavePeriod;
}

void DrawRibbons(const RibbonStrides& strides, const RibbonPhases& phases)
{
    for (uint16_t j = 0; j <= RibbonCount - 1; ++j)
        for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
            PlotBehindLogo(RibbonX(strides, phases, 0, k), RibbonY(strides, phases, 0, k), 0);
            PlotBehindLogo(RibbonX(strides, phases, j, k), RibbonY(strides, phases, j, k), RibbonColor(j));
        }
}

// The wipe's ten passes would erase the same 76 positions each time; one pass
// leaves the same picture.
void EraseRibbons(const RibbonStrides& strides, const RibbonPhases& phases)
{
    for (uint16_t k = 0; k <= RibbonPoints - 1; ++k)
        PlotBehindLogo(RibbonX(strides, phases, 0, k), RibbonY(strides, phases, 0, k), 0);
}

void RunEffect(uint8_t strideXA, uint8_t strideXB, uint8_t strideYA, uint8_t strideYB)
{
    const RibbonStrides strides{strideXA, strideXB, strideYA, strideYB};
    StartScanCode = PortIn(KeyboardDataPort);
    RibbonPhases phases = StartPhases();
    ResetScroller();
    do {
        ++FrameCount;
        DrawRibbons(strides, phases);
        AdvancePhases(phases);
        WaitVerticalRetrace();
        UpdateScroller();
        UpdateColorPulse();
    } while (PortIn(KeyboardDataPort) == StartScanCode);
    for (uint16_t w = 1; w <= WipeFrames; ++w) {
        EraseRibbons(strides, phases);
        AdvancePhases(phases);
        WaitVerticalRetrace();
    }
}
