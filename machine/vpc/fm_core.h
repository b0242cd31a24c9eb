// The FM synthesis core under the virtual OPL2: register writes in, samples out.
// Each build links one: the Nuked OPL3 core through AdPlug natively, DOSBox's DBOPL
// in the web page, where AdPlug's native library cannot go.
#pragma once
#include <stdint.h>

// Powers the core up in OPL2 mode at OplSampleRate, every register cleared.
void FmCoreReset();
void FmCoreWrite(uint8_t reg, uint8_t value);
// Renders `count` interleaved stereo frames (at most 1024).
void FmCoreGenerate(int16_t* frames, int count);
