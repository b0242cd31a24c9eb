// Interrupts on the virtual PC: the vector table lives in memory at 0000:0000.
#include "machine/vpc/interrupts.h"
#include <string.h>
#include <vector>
#include "machine/vpc/memory.h"

static const FarPtr BiosIret = {0xFF53, 0xF000};
static const uint16_t ProgramSegment = 0x0F00;
// Entries lie 16 bytes apart from here in the program's segment.
static const uint16_t FirstEntry = 0xE000;

struct Entry {
    uint8_t number;
    InterruptHandler handler;
};
static std::vector<Entry> Entries;
static bool InInterrupt;

void InterruptsReset()
{
    Entries.clear();
    InInterrupt = false;
    for (int number = 0; number < 256; number++)
        VpcSetVector(static_cast<uint8_t>(number), BiosIret);
}

FarPtr VpcBiosDefaultVector(uint8_t) { return BiosIret; }

FarPtr VpcGetVector(uint8_t number) { return {MemoryWord(number * 4u), MemoryWord(number * 4u + 2)}; }

void VpcSetVector(uint8_t number, FarPtr vector)
{
    SetMemoryWord(number * 4u, vector.offset);
    SetMemoryWord(number * 4u + 2, vector.segment);
}

FarPtr VpcEntryFor(uint8_t number, InterruptHandler handler)
{
    size_t index = 0;
    while (index < Entries.size() && !(Entries[index].number == number && Entries[index].handler == handler))
        index++;
    if (index == Entries.size())
        Entries.push_back({number, handler});
    return {static_cast<uint16_t>(FirstEntry + index * 16), ProgramSegment};
}

void VpcRaiseInterrupt(uint8_t number)
{
    if (InInterrupt)
        return;
    FarPtr vector = VpcGetVector(number);
    if (vector.segment != ProgramSegment || vector.offset < FirstEntry)
        return;
    size_t index = (vector.offset - FirstEntry) / 16;
    if (index >= Entries.size())
        return;
    InInterrupt = true;
    Entries[index].handler();
    InInterrupt = false;
}
