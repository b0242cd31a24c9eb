// The interrupt vector table and the program's interrupt entries. Every vector
// starts at the BIOS's IRET; an entry is an address in the program's own segment
// that stands for a C++ handler, so raising an interrupt runs whatever the table
// holds: the program's handler, or nothing.
#pragma once
#include <stdint.h>
#include <vector>
#include "machine/machine.h"
#include "machine/vpc/memory.h"

struct InterruptEntryRecord {
    uint8_t number;
    InterruptHandler handler;
};

struct Interrupts {
    std::vector<InterruptEntryRecord> entries; // entry i lies at FirstEntry + 16 i
    bool running = false;                      // a handler runs now
};

// What the BIOS puts in every vector: its IRET.
extern const FarPtr BiosIret;

// Every vector at the BIOS's IRET.
void InterruptPowerOn(Memory& memory);
FarPtr InterruptVector(const Memory& memory, uint8_t number);
void InterruptSetVector(Memory& memory, uint8_t number, FarPtr vector);
// The far address that stands for `handler` on `number` (the same for the same pair).
FarPtr InterruptEntryFor(Interrupts& interrupts, uint8_t number, InterruptHandler handler);
// Runs the handler that the vector table holds for `number`, if it is one of ours.
// An interrupt raised while a handler runs is dropped, where a PC's interrupt
// controller would hold it until the handler ends. Here it cannot arise from a run:
// the tick and Ctrl-Break come from the clock's events and from keys, one after the
// other, and no handler lets the clock move; only a handler that raised one itself
// would meet it.
void InterruptRaise(Interrupts& interrupts, const Memory& memory, uint8_t number);
bool operator==(const InterruptEntryRecord& a, const InterruptEntryRecord& b);
