// The Nuked OPL3 core (as AdPlug ships and builds it), the native build's default FM
// core, driven as AdPlug's own CNemuopl drives it.
#include "machine/vpc/fm_core.h"

#include <stddef.h>
#include <string.h>
#include "machine/vpc/opl2.h"
extern "C" {
#include <adplug/nukedopl.h>
}

static_assert(sizeof(opl3_chip) <= FmChipBytes, "the Nuked OPL3 chip must fit in an FmChip");

static opl3_chip* Chip(void* state) { return static_cast<opl3_chip*>(state); }

// The core powers up with the OPL3 extensions off (register 105h clear), which is
// the OPL2 register set; nobody here writes bank 1, so it stays an OPL2.
static void Reset(void* state)
{
    memset(state, 0, sizeof(opl3_chip));
    OPL3_Reset(Chip(state), OplSampleRate);
}

// Buffered writes: writes made at one moment are spaced two samples apart, much as
// the real chip's settling time does, so that a key off followed at once by a key on
// still restarts the note.
static void Write(void* state, uint8_t reg, uint8_t value) { OPL3_WriteRegBuffered(Chip(state), reg, value); }
static void Generate(void* state, int16_t* frames, int count)
{
    OPL3_GenerateStream(Chip(state), frames, static_cast<Bit32u>(count));
}

// Moves a pointer that points into the chip at `from` to the same place in the chip at `to`.
template <typename T>
static void Relocate(T*& pointer, const opl3_chip* from, opl3_chip* to)
{
    const char* at = reinterpret_cast<const char*>(pointer);
    const char* start = reinterpret_cast<const char*>(from);
    if (at >= start && at < start + sizeof(opl3_chip))
        pointer = reinterpret_cast<T*>(reinterpret_cast<char*>(to) + (at - start));
}

// The chip links its slots and channels to each other, and to itself, by pointers.
static void Copy(void* to, const void* from)
{
    const opl3_chip* source = static_cast<const opl3_chip*>(from);
    opl3_chip* copy = Chip(to);
    memcpy(copy, source, sizeof(opl3_chip));
    for (opl3_slot& slot : copy->slot) {
        Relocate(slot.channel, source, copy);
        Relocate(slot.chip, source, copy);
        Relocate(slot.mod, source, copy);
        Relocate(slot.trem, source, copy);
    }
    for (opl3_channel& channel : copy->channel) {
        for (opl3_slot*& slot : channel.slots)
            Relocate(slot, source, copy);
        Relocate(channel.pair, source, copy);
        Relocate(channel.chip, source, copy);
        for (Bit16s*& out : channel.out)
            Relocate(out, source, copy);
    }
}

const FmCore NukedFmCore = {"nuked", Reset, Write, Generate, Copy};
