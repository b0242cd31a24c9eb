// The interrupt vector table and the program's interrupt entries. Every vector
// starts at the BIOS's IRET; an entry is an address in the program's own segment
// that stands for a C++ handler, so raising an interrupt runs whatever the table
// holds: the program's handler, or nothing.
#pragma once
#include <stdint.h>
#include "machine/machine.h"

// Every vector at the BIOS's IRET, no entries.
void InterruptsReset();
FarPtr VpcGetVector(uint8_t number);
void VpcSetVector(uint8_t number, FarPtr vector);
// The far address that stands for `handler` on `number` (the same for the same pair).
FarPtr VpcEntryFor(uint8_t number, InterruptHandler handler);
// Runs the handler that the vector table holds for `number`, if it is one of ours.
// As the PIC does, a second interrupt waits until the first returns (it is dropped).
void VpcRaiseInterrupt(uint8_t number);
// What the BIOS puts in vector `number`.
FarPtr VpcBiosDefaultVector(uint8_t number);
