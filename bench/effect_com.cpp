// EFFECT.COM: INTRO.COM's own graphics stage with its retrace wait taken out, to
// count how many effect frames a (slow, emulated) CPU runs per BIOS tick. It is
// linked from INTRO.COM's objects; the linker sends the start-up code's call of
// IntroMain and the effect loop's call of WaitVerticalRetrace here instead.
#include <stdint.h>
#include "effects/stage.h"
#include "machine/machine.h"
#include "video/vga.h"

// About five seconds: enough frames that the count's last one hardly matters.
const uint32_t MeasureTicks = 91;

static uint16_t FramesCounted;  // frames since the first tick's edge
static uint16_t FramesDrawn;    // every frame's dots, the first one's included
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

// An INT 21h call with DS set to `ds` for it; false when DOS sets the carry.
static bool DosCall(uint16_t& ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t ds)
{
    bool failed;
    asm volatile("pushw %%ds\n\tmovw %w5, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax), "=@ccc"(failed)
                 : "b"(bx), "c"(cx), "d"(dx), "r"(ds)
                 : "memory");
    return !failed;
}

// Copies `count` bytes at segment:offset into a new file (DOS services 3Ch, 40h, 3Eh).
static bool SaveFarBytes(const char* name, uint16_t segment, uint16_t offset, uint16_t count)
{
    uint16_t programSegment;
    asm("movw %%ds, %0" : "=r"(programSegment));
    uint16_t ax = 0x3C00;
    if (!DosCall(ax, 0, 0, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)), programSegment))
        return false;
    uint16_t handle = ax;
    ax = 0x4000;
    bool written = DosCall(ax, handle, count, offset, segment) && ax == count;
    ax = 0x3E00;
    return DosCall(ax, handle, 0, 0, programSegment) && written;
}

// The picture and the font go to files, for the host build to draw the same frame
// with the same font and compare; the counts go on the text screen, where the
// harness reads them back: "FRAMES n TICKS t DRAWN f".
[[noreturn]] static void Report(uint32_t ticks)
{
    bool saved = SaveFarBytes("FRAME.BIN", FrameBufferSegment, 0, 64000) &&
                 SaveFarBytes("FONT.BIN", RomFont.segment, RomFont.offset, 2048);
    SetVideoMode(0x03);
    uint16_t cell = WriteField(0, "FRAMES ", FramesCounted);
    cell = WriteField(cell, " TICKS ", ticks);
    WriteField(cell, " DRAWN ", FramesDrawn);
    DosExit(saved ? 0 : 2);
}

// In place of the retrace wait, at the end of each frame's dot work. The first
// call waits for a tick to begin, so the count starts on a tick's edge.
extern "C" void __wrap__Z19WaitVerticalRetracev()
{
    ++FramesDrawn;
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
    SetUpGraphicsStage();
    RunStageEffect();
    DosExit(1);
}
