// HOLDMEM.COM KIB: runs INTRO.COM with exactly KIB KiB of memory for it, the rest
// of conventional memory held. DOS gives a .COM the largest free block, after
// the copy of the environment that it makes first, in the lowest block that
// fits. So a 1 KiB block for the copy lies free in front of the intro's, with a
// held paragraph between them that keeps DOS from joining the two: the held
// paragraph is what is left of all the memory after the 1 KiB, shrunk, since a
// block of one paragraph asked for as such would go to the first hole of that
// size. The exit code is the intro's (as RunIntro gives it: 253 when it could not
// be started), or 252 when memory could not be arranged so or the intro did not
// get exactly that block.
#include "tests/machine/dos/helper.h"

static bool GotTheBlock(uint16_t block, uint16_t paragraphs)
{
    // The child's PSP stays in memory: INT 20h at its start, and the segment past
    // its memory in word 2.
    uint16_t end = static_cast<uint16_t>(FarRead(block, 2) | FarRead(block, 3) << 8);
    return FarRead(block, 0) == 0xCD && FarRead(block, 1) == 0x20 && end == block + paragraphs;
}

void IntroMain()
{
    const char* text = CommandTail();
    uint16_t paragraphs = static_cast<uint16_t>(ReadNumber(text, 10) * 64);
    uint16_t environment, separator, block, rest;
    if (!DosResize(ProgramSegment(), 0x1000) || !DosAllocate(64, environment) ||
        !DosAllocate(DosLargestBlock(), separator) || !DosResize(separator, 1) || !DosAllocate(paragraphs, block) ||
        !DosAllocate(DosLargestBlock(), rest) || separator != environment + 65 || block != separator + 2)
        DosExit(252);
    DosFree(environment);
    DosFree(block);
    uint8_t code = RunIntro(nullptr);
    DosExit(code != 253 && !GotTheBlock(block, paragraphs) ? 252 : code);
}
