// The BIOS timer tick on the virtual clock.
#include "machine/vpc/timer.h"

// The BIOS's ticks in a day: midnight wraps the count.
const uint32_t TicksPerDay = 0x1800B0;

// Tick n lies n x 65,536 PIT counts after power-on, converted to nanoseconds at 1,193,182 Hz: tick
// 1 falls about 54.9 ms in.
Nanoseconds TimerTickTime(int64_t tick) { return ScaleCount(tick * PitCountsPerTick, NsPerSecond, PitHertz); }

uint32_t TimerTicksAfterMidnight(uint64_t seconds)
{
    // Seconds become PIT counts, then whole ticks, rounded down: one hour is 3600 x 1,193,182 /
    // 65,536 = 65,543 ticks.
    return static_cast<uint32_t>(seconds * PitHertz / PitCountsPerTick);
}

uint32_t TimerTickCount(const Memory& memory) { return MemoryLong(memory, BdaTickCount); }

void TimerPowerOn(Memory& memory, Clock& clock, uint32_t startTickCount)
{
    MemorySetLong(memory, BdaTickCount, startTickCount);
    ClockSchedule(clock, TimerTickTime(1), EventClass::Tick, EventTarget::Tick, 1);
}

void TimerTick(Memory& memory, Clock& clock, int64_t tick)
{
    // The next tick's time comes from its number, not from now, so rounding never builds up
    // between ticks.
    ClockSchedule(clock, TimerTickTime(tick + 1), EventClass::Tick, EventTarget::Tick, tick + 1);
    uint32_t count = TimerTickCount(memory);
    // At TicksPerDay the count wraps to 0 and the BIOS midnight flag byte is set.
    if (++count >= TicksPerDay) {
        count = 0;
        memory.bytes[BdaMidnight] = 1;
    }
    MemorySetLong(memory, BdaTickCount, count);
}
