// The BIOS timer tick: the PIT's channel 0 at 1,193,182 Hz interrupts every 65,536
// counts; the BIOS counts the tick in its data area, then calls the user vector 1Ch.
#pragma once
#include <stdint.h>
#include "machine/vpc/clock.h"
#include "machine/vpc/memory.h"

// The PIT's input clock and its counts between two BIOS ticks.
const int64_t PitHertz = 1193182;
const int64_t PitCountsPerTick = 65536;

// BIOS timer tick n (n >= 1) falls here: n x 65,536 / 1,193,182 s.
Nanoseconds TimerTickTime(int64_t tick);
// The BIOS tick count `seconds` after midnight, as a PC started then would hold it.
uint32_t TimerTicksAfterMidnight(uint64_t seconds);
// The tick count at power-on (a PC counts from midnight), the first tick scheduled.
void TimerPowerOn(Memory& memory, Clock& clock, uint32_t startTickCount);
// Tick `tick` is due: the next one scheduled, the count in the BIOS data area moved on.
void TimerTick(Memory& memory, Clock& clock, int64_t tick);
uint32_t TimerTickCount(const Memory& memory);
