// BREAKIN.COM: runs INTRO.COM and raises INT 1Bh inside it from the timer
// interrupt, as the BIOS keyboard handler does on Ctrl-Break: three seconds in
// (into the graphics stage), or with an argument N, N ticks after the intro is
// back in text mode (BREAKIN.COM 40: into the credits' typing).
// DOSBox's keyboard cannot send the Break key, so this delivers the break
// itself. The exit code is the intro's, 254 when the intro left the break or
// user-tick vector other than it found it, or 253 when it could not be started.
#include "machine/machine.h"

extern "C" uint16_t ExecIntro();

// 55 timer ticks: about three seconds, into the graphics stage.
static uint16_t BreakTick = 55;
// Counting starts once the BIOS's mode byte has gone from 13h back to 03h.
static bool AfterGraphics;
static bool SawGraphics;

static FarPtr SavedTimer;
static uint16_t TickCount;

// OnTimer - the BIOS's timer interrupt first, then the break at its tick.
static void OnTimer()
{
    asm volatile("pushfw\n\tlcallw *%0" : : "m"(SavedTimer) : "memory");
    if (AfterGraphics) {
        uint8_t mode = FarRead(0x40, 0x49);
        SawGraphics = SawGraphics || mode == 0x13;
        if (!SawGraphics || mode != 0x03)
            return;
    }
    if (++TickCount == BreakTick)
        asm volatile("int $0x1B" : : : "memory");
}

// ReadArgument - a decimal number in the command tail (PSP 80h: length, text)
// makes the break count from the return to text mode.
static void ReadArgument()
{
    uint16_t psp;
    asm("movw %%cs, %0" : "=r"(psp));
    uint8_t length = FarRead(psp, 0x80);
    uint16_t ticks = 0;
    for (uint8_t i = 0; i < length; i++) {
        uint8_t c = FarRead(psp, static_cast<uint16_t>(0x81 + i));
        if (c >= '0' && c <= '9') {
            ticks = static_cast<uint16_t>(ticks * 10 + (c - '0'));
            AfterGraphics = true;
        }
    }
    if (AfterGraphics)
        BreakTick = ticks;
}

static bool SameVector(FarPtr a, FarPtr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

void IntroMain()
{
    ReadArgument();
    FarPtr breakVector = DosGetVector(0x1B);
    FarPtr tickVector = DosGetVector(0x1C);
    SavedTimer = DosGetVector(0x08);
    DosSetVector(0x08, InterruptEntry(0x08, OnTimer));
    uint16_t error = ExecIntro();
    DosSetVector(0x08, SavedTimer);
    if (error != 0)
        DosExit(253);
    uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    bool restored = SameVector(DosGetVector(0x1B), breakVector) && SameVector(DosGetVector(0x1C), tickVector);
    DosExit(restored ? static_cast<uint8_t>(ax) : 254);
}
