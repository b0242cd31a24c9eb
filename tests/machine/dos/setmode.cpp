// SETMODE.COM MODE: sets the BIOS video mode (hexadecimal, such as 01 or 13) and
// keeps it a second, long enough for the harness to see DOSBox's window change,
// before the next program of the batch starts in it.
#include "tests/machine/dos/helper.h"

void IntroMain()
{
    const char* text = CommandTail();
    BiosSetVideoMode(ReadNumber(text, 16));
    BiosWait(1000000);
    DosExit(0);
}
