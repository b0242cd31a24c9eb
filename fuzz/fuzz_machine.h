// The machine as the fuzzed player sees it: the ports and vectors it may touch,
// recorded so that the fuzz target can check every access and run the tick.
#pragma once
#include <stdint.h>
#include "machine/machine.h"

// What the player did on the machine since the last FuzzMachineReset.
struct FuzzMachineState {
    bool strayAccess;          // a port or vector other than the OPL2's and 1Ch
    uint8_t oplIndex;          // the last value written to 388h
    bool badRegister;          // a data write to an index the OPL2 does not have
    FarPtr tickVector;         // vector 1Ch
    InterruptHandler tickHandler; // the handler behind the program's 1Ch entry
};

extern FuzzMachineState FuzzMachine;

// Vector 1Ch points at the BIOS's IRET again; nothing recorded.
void FuzzMachineReset();
// Runs whatever vector 1Ch holds, as the BIOS timer tick does: the player's
// handler, or nothing.
void FuzzMachineTick();
// Whether vector 1Ch is as FuzzMachineReset left it.
bool FuzzTickVectorIsBios();
