// The intro: every stage, strictly one after another.
#include "intro/intro.h"
#include "credits/credits.h"
#include "effects/logo.h"
#include "effects/stage.h"
#include "machine/machine.h"
#include "music/music.h"
#include "music/song.h"
#include "runtime/console.h"
#include "runtime/random.h"
#include "runtime/shutdown.h"
#include "video/vga.h"

Palette WorkPalette;

// Reads the whole DAC into WorkPalette, red, green, blue for each entry.
static void ReadDacToWork()
{
    for (uint16_t index = 0; index <= 255; index++)
        GetDacColor(static_cast<uint8_t>(index), WorkPalette[3 * index], WorkPalette[3 * index + 1],
                    WorkPalette[3 * index + 2]);
}

void IntroMain()
{
    ConsoleInit();
    Randomize();
    MusicStart(SongModule);
    // A Ctrl-Break ends the program from the console: the music stops then too,
    // before the console gives its vector back.
    AddEndHook(MusicStop);
    ReadDacToWork();
    FadePaletteOut(WorkPalette, 0, 255, 20);
    SetUpGraphicsStage();
    RunStageEffect();
    LogoPaletteToWork(WorkPalette);
    FadePaletteOut(WorkPalette, 0, 255, 50);
    SetVideoMode(0x03);
    ReadKey();
    for (uint8_t blank = 1; blank <= 16; blank++) {
        WriteChar(' ');
        DelayMs(40);
    }
    TypeCredits();
    MusicFade();
    DelayMs(20);
    MusicStop();
    EndProgram(0);
}
