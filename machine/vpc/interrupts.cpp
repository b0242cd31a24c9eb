// Interrupts on the virtual PC: the vector table lives in memory at 0000:0000.
#include "machine/vpc/interrupts.h"
#include <stddef.h>

// F000:FF53, given as offset then segment, the order in which the vector table stores them.
const FarPtr BiosIret = {0xFF53, 0xF000};
static const uint16_t ProgramSegment = 0x0F00;
// Entries lie 16 bytes apart from here in the program's segment.
static const uint16_t FirstEntry = 0xE000;

void InterruptPowerOn(Memory& memory)
{
    for (int number = 0; number < 256; number++)
        InterruptSetVector(memory, static_cast<uint8_t>(number), BiosIret);
}

FarPtr InterruptVector(const Memory& memory, uint8_t number)
{
    // Vector n takes four bytes at 4n, offset then segment: vector 08h lies at 0020h.
    return {MemoryWord(memory, number * 4u), MemoryWord(memory, number * 4u + 2)};
}

void InterruptSetVector(Memory& memory, uint8_t number, FarPtr vector)
{
    MemorySetWord(memory, number * 4u, vector.offset);
    MemorySetWord(memory, number * 4u + 2, vector.segment);
}

FarPtr InterruptEntryFor(Interrupts& interrupts, uint8_t number, InterruptHandler handler)
{
    size_t index = 0;
    // Entries are never removed, so a pair asked for again finds its first index and gets the same
    // address.
    while (index < interrupts.entries.size() &&
           !(interrupts.entries[index].number == number && interrupts.entries[index].handler == handler))
        index++;
    if (index == interrupts.entries.size())
        interrupts.entries.push_back({number, handler});
    // Index 2, for example, gives 0F00:E020.
    return {static_cast<uint16_t>(FirstEntry + index * 16), ProgramSegment};
}

void InterruptRaise(Interrupts& interrupts, const Memory& memory, uint8_t number)
{
    if (interrupts.running)
        return;
    FarPtr vector = InterruptVector(memory, number);
    // Vectors outside the program's entries, such as BiosIret, run nothing.
    if (vector.segment != ProgramSegment || vector.offset < FirstEntry)
        return;
    size_t index = (vector.offset - FirstEntry) / 16;
    if (index >= interrupts.entries.size())
        return;
    InterruptHandler handler = interrupts.entries[index].handler;
    // The flag is held for the handler's call, so a raise made inside it returns at once.
    interrupts.running = true;
    handler();
    interrupts.running = false;
}

bool operator==(const InterruptEntryRecord& a, const InterruptEntryRecord& b)
{
    return a.number == b.number && a.handler == b.handler;
}
