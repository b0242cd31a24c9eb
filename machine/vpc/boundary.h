// The machine boundary's host side (machine/machine.h), done by the machine in use
// in virtual time.
#pragma once
#include <stdint.h>
#include "machine/vpc/vpc.h"

// DosExit on the host unwinds to whoever runs the program with this.
struct ProgramEnded {
    uint8_t code;
};
