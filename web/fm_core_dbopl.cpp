// The web page's FM core: DOSBox's DBOPL alone (machine/vpc/fm_core_dbopl.cpp), the
// core the native program plays with --fm-core dbopl.
#include "machine/vpc/fm_core.h"

void FmCoreReset() { DboplFmCore.reset(); }
void FmCoreWrite(uint8_t reg, uint8_t value) { DboplFmCore.write(reg, value); }
void FmCoreGenerate(int16_t* frames, int count) { DboplFmCore.generate(frames, count); }
