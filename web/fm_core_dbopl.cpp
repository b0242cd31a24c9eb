// The web page's FM core: DOSBox's DBOPL alone (machine/vpc/fm_core_dbopl.cpp), the
// core the native program plays with --fm-core dbopl.
#include "machine/vpc/fm_core.h"

const FmCore& DefaultFmCore = DboplFmCore;
