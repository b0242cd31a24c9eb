// The native build's FM cores, the first the default, and the one in use.
#include "machine/vpc/fm_core.h"

#include <string.h>

static const FmCore* const Cores[] = {&NukedFmCore, &DboplFmCore};
static const FmCore* InUse = Cores[0];

const FmCore* FmCoreNamed(const char* name)
{
    for (const FmCore* core : Cores)
        if (strcmp(core->name, name) == 0)
            return core;
    return nullptr;
}

void FmCoreUse(const FmCore& core) { InUse = &core; }

void FmCoreReset() { InUse->reset(); }
void FmCoreWrite(uint8_t reg, uint8_t value) { InUse->write(reg, value); }
void FmCoreGenerate(int16_t* frames, int count) { InUse->generate(frames, count); }
