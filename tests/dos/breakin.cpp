// BREAKIN.COM: runs INTRO.COM and, three seconds in, raises INT 1Bh inside it
// from the timer interrupt, as the BIOS keyboard handler does on Ctrl-Break.
// DOSBox's keyboard cannot send the Break key, so this delivers the break
// itself. The exit code is the intro's, 254 when the intro left the break or
// user-tick vector other than it found it, or 253 when it could not be started.
#include "machine/machine.h"

extern "C" uint16_t ExecIntro();

// 55 timer ticks: about three seconds, into the graphics stage.
const uint16_t BreakTick = 55;

static FarPtr SavedTimer;
static uint16_t TickCount;

// OnTimer - the BIOS's timer interrupt first, then the break at its tick.
static void OnTimer()
{
    asm volatile("pushfw\n\tlcallw *%0" : : "m"(SavedTimer) : "memory");
    if (++TickCount == BreakTick)
        asm volatile("int $0x1B" : : : "memory");
}

static bool SameVector(FarPtr a, FarPtr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

void IntroMain()
{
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
