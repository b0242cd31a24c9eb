// The BIOS timer tick: the PIT's channel 0 at 1,193,182 Hz interrupts every 65,536
// counts; the BIOS counts the tick in its data area, then calls the user vector 1Ch.
#pragma once
#include <stdint.h>
#include <functional>
#include "machine/vpc/clock.h"

// BIOS timer tick n (n >= 1) falls here: n x 65,536 / 1,193,182 s.
Nanoseconds TickTime(int64_t tick);
// The tick count at power-on (a PC counts from midnight), the first tick scheduled.
void TimerReset(uint32_t startTickCount);
// Runs `observer` at every BIOS timer tick, before the 1Ch handler.
void VpcOnTick(std::function<void(int64_t tick)> observer);
uint32_t TimerTickCount();
