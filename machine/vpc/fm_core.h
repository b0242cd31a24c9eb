// The FM synthesis core under the virtual OPL2: register writes in, samples out.
// The native build links two and picks one at run time: the Nuked OPL3 core from
// AdPlug (the default, and the reference for accuracy) and DOSBox's DBOPL, lighter,
// the core the web page plays. The web page links DBOPL alone.
#pragma once
#include <stdint.h>

// Room for a core's state, which the machine holds as a value: the larger core's
// (Nuked OPL3's chip struct, about 20 KB) fits, as each core's source checks.
const int FmChipBytes = 21 * 1024;

// One core: functions over a chip state held in FmChipBytes, named as on the command line.
struct FmCore {
    const char* name;
    // Powers the chip up in OPL2 mode at OplSampleRate, every register cleared.
    void (*reset)(void* chip);
    void (*write)(void* chip, uint8_t reg, uint8_t value);
    // Renders `count` interleaved stereo frames (at most 1024).
    void (*generate)(void* chip, int16_t* frames, int count);
    // Makes `to` a copy of `from` at its own address.
    void (*copy)(void* to, const void* from);
};
extern const FmCore NukedFmCore; // fm_core_nuked.cpp
extern const FmCore DboplFmCore; // fm_core_dbopl.cpp

// The core a machine has unless its settings name another: Nuked OPL3 in the native
// build, DBOPL on the page (each build's own list of cores defines it).
extern const FmCore& DefaultFmCore;
// The native build's cores (fm_cores.cpp): the one of that name, or null.
const FmCore* FmCoreNamed(const char* name);

// A chip and the core that runs it, copied as a whole: a core's state may point into
// itself, so a copy goes through the core.
struct FmChip {
    const FmCore* core = nullptr;
    alignas(16) unsigned char state[FmChipBytes];

    FmChip() = default;
    FmChip(const FmChip& other) { *this = other; }
    FmChip& operator=(const FmChip& other)
    {
        core = other.core;
        if (core)
            core->copy(state, other.state);
        return *this;
    }
};
