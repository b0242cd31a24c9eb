// The FM synthesis core under the virtual OPL2: register writes in, samples out.
// The native build links two and picks one at run time: the Nuked OPL3 core through
// AdPlug (the default, and the reference for accuracy) and DOSBox's DBOPL, lighter,
// the core the web page plays. The web page links DBOPL alone.
#pragma once
#include <stdint.h>

// Powers the core up in OPL2 mode at OplSampleRate, every register cleared.
void FmCoreReset();
void FmCoreWrite(uint8_t reg, uint8_t value);
// Renders `count` interleaved stereo frames (at most 1024).
void FmCoreGenerate(int16_t* frames, int count);

// One core behind the three calls above, named as on the command line.
struct FmCore {
    const char* name;
    void (*reset)();
    void (*write)(uint8_t reg, uint8_t value);
    void (*generate)(int16_t* frames, int count);
};
extern const FmCore NukedFmCore; // fm_core_nuked.cpp
extern const FmCore DboplFmCore; // fm_core_dbopl.cpp

// The native build's cores (fm_cores.cpp): the one of that name, or null.
const FmCore* FmCoreNamed(const char* name);
// Makes `core` the one the calls above reach; before the machine's reset.
void FmCoreUse(const FmCore& core);
