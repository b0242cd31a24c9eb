// STATE.COM FILE: saves what a DOS program must leave as it found it, for the
// DOSBox tests to compare before and after: the 1,024 bytes of the interrupt
// vector table, then the BIOS data area's keyboard buffer head, tail, start and
// end (0040:001A, 001C, 0080, 0082), then the largest block of memory that DOS
// offers (INT 21h 48h with BX = FFFFh, in paragraphs) once this program is down to
// its 64 KiB. Exit code 0, or 1 when the file could not be written.
#include "tests/machine/dos/helper.h"

static uint8_t State[1024 + 5 * 2];

static void PutWord(uint16_t at, uint16_t value)
{
    State[at] = static_cast<uint8_t>(value);
    State[at + 1] = static_cast<uint8_t>(value >> 8);
}

void IntroMain()
{
    const char* name = CommandTail();
    DosResize(ProgramSegment(), 0x1000);
    for (uint16_t i = 0; i < 1024; ++i)
        State[i] = FarRead(0, i);
    static const uint16_t KeyboardPointers[4] = {0x1A, 0x1C, 0x80, 0x82};
    for (uint16_t i = 0; i < 4; ++i)
        PutWord(static_cast<uint16_t>(1024 + 2 * i),
                static_cast<uint16_t>(FarRead(0x40, KeyboardPointers[i]) | FarRead(0x40, KeyboardPointers[i] + 1) << 8));
    PutWord(1032, DosLargestBlock());
    DosExit(*name != 0 && DosWriteFile(name, State, sizeof State) ? 0 : 1);
}
