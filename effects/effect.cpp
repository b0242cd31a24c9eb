// The effect loop and the dot ribbons. Each ribbon is ribbon 0 a few frames ahead,
// so every pass erases ribbon 0's dots and the trail darkens as it ages.
#include "effects/effect.h"
#include "effects/logo.h"
#include "effects/scroller.h"
#include "effects/wave.h"
#include "video/vga.h"

uint8_t StartScanCode;

const uint16_t WavePeriod = 200;
const uint16_t LogoLeft = LogoX + 1;  // where the stage's DrawLogo puts the picture
const uint16_t LogoTop = LogoY;

// Inlined into the ring's loop, where it runs for every new point.
__attribute__((always_inline)) static inline bool LogoCovers(uint16_t x, uint16_t y)
{
    // The box is x 61..242, y 41..124: the logo's top row lies outside it, and
    // dots there ignore the logo.
    if (static_cast<uint16_t>(y - (LogoTop + 1)) > LogoHeight - 2 || static_cast<uint16_t>(x - LogoLeft) > LogoWidth - 1)
        return false;
    return LogoImage[(y - LogoTop) * LogoStride + (x - LogoLeft)] != 0;
}

bool CoveredByLogo(uint16_t x, uint16_t y)
{
    return LogoCovers(x, y);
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

// The dots come from a ring of ribbon 0's screen offsets for this frame and the
// next 18, since ribbon j is ribbon 0 two j frames later: a frame works out only
// the 76 points that newly come into reach, with the logo test already made.
const uint16_t RingGenerations = 2 * (RibbonCount - 1) + 1;
const uint16_t HiddenDot = 0xFFFF;  // behind the logo: no pixel is written

static uint16_t DotRing[RingGenerations][RibbonPoints];
static uint16_t RingFirst;          // the row of this frame's ribbon 0
static RibbonPhases RingPhases;     // the phases of the next row to work out

// (stride x k) mod 200 of each wave term for point k, fixed by the strides.
static uint8_t StepXA[RibbonPoints], StepXB[RibbonPoints], StepYA[RibbonPoints], StepYB[RibbonPoints];

static void ComputeSteps(uint8_t* steps, uint8_t stride)
{
    uint16_t step = 0;
    for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
        steps[k] = static_cast<uint8_t>(step);
        step = static_cast<uint16_t>((step + stride) % WavePeriod);
    }
}

// (step + phase) mod 200, both below 200.
static uint16_t WaveIndex(uint8_t step, uint16_t phase)
{
    uint16_t index = static_cast<uint16_t>(step + phase);
    return index >= WavePeriod ? static_cast<uint16_t>(index - WavePeriod) : index;
}

// Ribbon 0's points at RingPhases into `dots`; RingPhases then moves a frame on.
static void ComputeGeneration(uint16_t* dots)
{
    const RibbonPhases phases = RingPhases;
    for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
        uint16_t x = static_cast<uint16_t>(WaveA[WaveIndex(StepXA[k], phases.PhaseXA)] +
                                           WaveB[WaveIndex(StepXB[k], phases.PhaseXB)] + 60);
        uint16_t y = static_cast<uint16_t>(WaveA[WaveIndex(StepYA[k], phases.PhaseYA)] +
                                           WaveB[WaveIndex(StepYB[k], phases.PhaseYB)] - 10);
        dots[k] = LogoCovers(x, y) ? HiddenDot : static_cast<uint16_t>(y * 320u + x);
    }
    AdvancePhases(RingPhases);
}

// The ring row of ribbon 0 `ahead` frames from now, which is ribbon ahead / 2.
static const uint16_t* RingRow(uint16_t ahead)
{
    uint16_t row = static_cast<uint16_t>(RingFirst + ahead);
    return DotRing[row < RingGenerations ? row : row - RingGenerations];
}

static void PlotDot(uint16_t offset, uint8_t color)
{
    if (offset != HiddenDot)
        FarWrite(FrameBufferSegment, offset, color);
}

// Four dots a round (76 is a multiple of 4): a loop's own count and jump would
// cost nearly as much as a dot.
static_assert(RibbonPoints % 4 == 0, "dots go four at a time");

static void DrawDots(const uint16_t* dots, uint8_t color)
{
    for (uint16_t k = 0; k <= RibbonPoints - 1; k += 4)
#pragma GCC unroll 4
        for (uint16_t u = 0; u <= 3; ++u)
            PlotDot(dots[k + u], color);
}

void StartRibbons(const RibbonStrides& strides)
{
    ComputeSteps(StepXA, strides.StrideXA);
    ComputeSteps(StepXB, strides.StrideXB);
    ComputeSteps(StepYA, strides.StrideYA);
    ComputeSteps(StepYB, strides.StrideYB);
    RingPhases = StartPhases();
    RingFirst = 0;
    for (uint16_t row = 0; row <= RingGenerations - 1; ++row)
        ComputeGeneration(DotRing[row]);
}

// Every pass erases ribbon 0's dots, and the last pass erases each of them again
// after all the others have drawn: only its erases decide a pixel, and ribbon 0's
// own dots (pass 0) are all erased by it. So passes 1 to 8 only draw, the last
// erases and draws point by point, and the frame ends with the bytes the ten full
// passes leave.
void DrawRibbons()
{
    for (uint16_t j = 1; j <= RibbonCount - 2; ++j)
        DrawDots(RingRow(2 * j), RibbonColor(j));
    const uint16_t* now = RingRow(0);
    const uint16_t* last = RingRow(2 * (RibbonCount - 1));
    const uint8_t color = RibbonColor(RibbonCount - 1);
    for (uint16_t k = 0; k <= RibbonPoints - 1; k += 4)
#pragma GCC unroll 4
        for (uint16_t u = 0; u <= 3; ++u) {
            PlotDot(now[k + u], 0);
            PlotDot(last[k + u], color);
        }
}

// The wipe's ten passes would erase the same 76 positions each time; one pass
// leaves the same picture.
void EraseRibbons()
{
    DrawDots(RingRow(0), 0);
}

void AdvanceRibbons()
{
    ComputeGeneration(DotRing[RingFirst]);
    RingFirst = static_cast<uint16_t>(RingFirst == RingGenerations - 1 ? 0 : RingFirst + 1);
}

void RunEffect(uint8_t strideXA, uint8_t strideXB, uint8_t strideYA, uint8_t strideYB)
{
    StartScanCode = PortIn(KeyboardDataPort);
    StartRibbons(RibbonStrides{strideXA, strideXB, strideYA, strideYB});
    ResetScroller();
    do {
        ++FrameCount;
        DrawRibbons();
        AdvanceRibbons();
        WaitVerticalRetrace();
        UpdateScroller();
        UpdateColorPulse();
    } while (PortIn(KeyboardDataPort) == StartScanCode);
    for (uint16_t w = 1; w <= WipeFrames; ++w) {
        EraseRibbons();
        AdvanceRibbons();
        WaitVerticalRetrace();
    }
}
