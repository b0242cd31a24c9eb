// BREAKIN.COM [WHEN]: runs INTRO.COM and raises INT 1Bh inside it from the timer
// interrupt, as the BIOS keyboard handler does on Ctrl-Break. WHEN is a stage's
// letter and a count of ticks into it: S (from the start, whatever stage the
// intro has reached by then), G (the graphics stage), K (after the key that ends
// it) or T (back in text mode); S55, three seconds in, when none is given. DOSBox's keyboard cannot send the Break key, so
// this delivers the break itself. Afterwards it waits a second, so that a sound
// capture goes on past the intro's end. The exit code is the intro's, 254 when
// the intro left the break or user-tick vector other than it found it, or 253
// when it could not be started.
#include "tests/machine/dos/helper.h"

static IntroStage BreakStage = IntroStage::Starting;
static uint16_t BreakTick = 55;
static uint16_t TicksSinceStart;

static void OnTick()
{
    ++TicksSinceStart;
    bool due = BreakStage == IntroStage::Starting ? TicksSinceStart == BreakTick
                                                  : Stage == BreakStage && StageTicks == BreakTick;
    if (due)
        asm volatile("int $0x1B" : : : "memory");
}

static void ReadWhen()
{
    const char* text = CommandTail();
    static const char Letters[] = "SGKT";
    for (uint8_t stage = 0; stage < 4; ++stage) {
        if (*text == Letters[stage] || *text == Letters[stage] + ('a' - 'A')) {
            ++text;
            BreakStage = static_cast<IntroStage>(stage);
            BreakTick = ReadNumber(text, 10);
        }
    }
}

void IntroMain()
{
    ReadWhen();
    uint8_t code = RunIntro(OnTick);
    BiosWait(1000000);
    DosExit(code);
}
