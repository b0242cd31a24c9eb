// EFFECT.COM: INTRO.COM's own graphics stage with its retrace wait taken out, to
// count how many effect frames a (slow, emulated) CPU runs per BIOS tick. It is
// linked from INTRO.COM's objects; the linker sends the start-up code's call of
// IntroMain and the effect loop's call of WaitVerticalRetrace here instead.
#include <stdint.h>
#include "effects/effect.h"
#include "effects/logo.h"
#include "effects/wave.h"
#include "machine/machine.h"
#include "video/vga.h"

// About five seconds: enough frames that the count's last one hardly matters.
const uint32_t MeasureTicks = 91;
const uint16_t TextSegment = 0xB800;

static uint16_t FramesCounted;
static uint32_t StartTick;
static bool Started;

// Writes `text` and then `number` in decimal from text cell `cell` on; the next cell.
static uint16_t WriteField(uint16_t cell, const char* text, uint32_t number)
{
    for (; *text; ++text, ++cell)
        FarWrite(TextSegment, static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(*text));
    char digits[10];
    uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        FarWrite(TextSegment, static_cast<uint16_t>(2 * cell++), static_cast<uint8_t>(digits[--count]));
    return cell;
}

// The result on the text screen, where the harness reads it back: "FRAMES n TICKS t".
[[noreturn]] static void Report(uint32_t ticks)
{
    SetVideoMode(0x03);
    uint16_t cell = WriteField(0, "FRAMES ", FramesCounted);
    WriteField(cell, " TICKS ", ticks);
    DosExit(0);
}

// In place of the retrace wait, at the end of each frame's dot work. The first
// call waits for a tick to begin, so the count starts on a tick's edge.
extern "C" void __wrap__Z19WaitVerticalRetracev()
{
    if (!Started) {
        uint32_t before = BiosTickCount();
        while (BiosTickCount() == before) {
        }
        StartTick = BiosTickCount();
        Started = true;
        return;
    }
    ++FramesCounted;
    uint32_t elapsed = BiosTickCount() - StartTick;
    if (elapsed >= MeasureTicks)
        Report(elapsed);
}

// In place of IntroMain: the graphics stage as the intro sets it up, then the
// effect, which the frame count ends.
extern "C" void __wrap__Z9IntroMainv()
{
    SetVideoMode(0x13);
    FetchRomFont();
    BuildSineTables();
    ShowLogoPalette();
    DrawLogo(60, 40);
    RunEffect(4, 2, 2, 4);
    DosExit(1);
}
