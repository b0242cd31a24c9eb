// The native build's FM cores, the first the default.
#include "machine/vpc/fm_core.h"

#include <string.h>

static const FmCore* const Cores[] = {&NukedFmCore, &DboplFmCore};
const FmCore& DefaultFmCore = NukedFmCore;

const FmCore* FmCoreNamed(const char* name)
{
    for (const FmCore* core : Cores)
        if (strcmp(core->name, name) == 0)
            return core;
    return nullptr;
}
