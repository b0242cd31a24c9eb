// The Nuked OPL3 core (AdPlug's CNemuopl), the native build's default FM core.
#include "machine/vpc/fm_core.h"

#include <adplug/nemuopl.h>
#include "machine/vpc/opl2.h"

// The core powers up with the OPL3 extensions off (register 105h clear), which is
// the OPL2 register set; nobody here writes bank 1, so it stays an OPL2. It spaces
// writes made at one moment two samples apart, much as the real chip's settling
// time does, so that a key off followed at once by a key on still restarts the note.
static CNemuopl Chip(OplSampleRate);

static void Reset() { Chip.init(); }
static void Write(uint8_t reg, uint8_t value) { Chip.write(reg, value); }
static void Generate(int16_t* frames, int count) { Chip.update(frames, count); }

const FmCore NukedFmCore = {"nuked", Reset, Write, Generate};
