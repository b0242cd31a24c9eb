// The machine boundary's host side (machine/machine.h), done by the machine in use
// in virtual time.
#pragma once
#include <stdint.h>
#include "machine/vpc/vpc.h"

// A key read's wait for a person at the keyboard: one frame passes.
void WaitOneFrame();

// DosExit on the host unwinds to whoever runs the program with this.
struct ProgramEnded {
    uint8_t code;
};
