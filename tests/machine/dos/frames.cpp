// FRAMES.COM OFFSET: runs INTRO.COM and counts the frames its graphics stage
// draws in 55 BIOS ticks (about three seconds), from the tenth tick after mode
// 13h appears. OFFSET (hexadecimal, from INTRO.map) is where the intro keeps its
// scroller phase, which grows by one a frame modulo 255: read at every tick, its
// steps add up to the frames. FRAMES.BIN gets the frames and the ticks counted
// (two 16-bit words; fewer ticks when the graphics stage ended first). The exit
// code is the intro's, as RunIntro gives it, or 1 when FRAMES.BIN could not be
// written.
#include "tests/machine/dos/helper.h"

const uint16_t FirstTick = 10;
const uint16_t CountedTicks = 55;
const uint16_t PhasePeriod = 255;

static uint16_t PhaseOffset;
static uint16_t LastPhase;
static uint16_t Counts[2];  // frames, ticks

static void OnTick()
{
    if (Stage != IntroStage::Graphics || StageTicks < FirstTick || Counts[1] == CountedTicks)
        return;
    uint16_t psp = DosCurrentProcess();
    uint16_t phase = static_cast<uint16_t>(FarRead(psp, PhaseOffset) | FarRead(psp, static_cast<uint16_t>(PhaseOffset + 1)) << 8);
    if (StageTicks > FirstTick) {
        Counts[0] = static_cast<uint16_t>(Counts[0] + (phase + PhasePeriod - LastPhase) % PhasePeriod);
        ++Counts[1];
    }
    LastPhase = phase;
}

void IntroMain()
{
    const char* text = CommandTail();
    PhaseOffset = ReadNumber(text, 16);
    uint8_t code = RunIntro(OnTick);
    DosExit(DosWriteFile("FRAMES.BIN", Counts, sizeof Counts) ? code : 1);
}
