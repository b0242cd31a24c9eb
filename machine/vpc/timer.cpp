// The BIOS timer interrupt on the virtual clock.
#include "machine/vpc/timer.h"
#include <string.h>
#include <vector>
#include "machine/vpc/interrupts.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/trace.h"

// The PIT's input clock and the BIOS's ticks in a day (midnight wraps the count).
const int64_t PitHertz = 1193182;
const int64_t PitCountsPerTick = 65536;
const uint32_t TicksPerDay = 0x1800B0;

static std::vector<std::function<void(int64_t)>> TickObservers;

Nanoseconds TickTime(int64_t tick)
{
    return ScaleCount(tick * PitCountsPerTick, NsPerSecond, PitHertz);
}

uint32_t TimerTickCount()
{
    uint32_t count;
    memcpy(&count, VpcMemory() + BdaTickCount, 4);
    return count;
}

void VpcOnTick(std::function<void(int64_t)> observer) { TickObservers.push_back(std::move(observer)); }

static void RunTick(int64_t tick)
{
    ClockSchedule(TickTime(tick + 1), EventClass::Tick, [tick] { RunTick(tick + 1); });
    uint32_t count = TimerTickCount();
    if (++count >= TicksPerDay) {
        count = 0;
        VpcMemory()[BdaMidnight] = 1;
    }
    memcpy(VpcMemory() + BdaTickCount, &count, 4);
    TraceEmit(TraceKind::Tick);
    for (auto& observer : TickObservers)
        observer(tick);
    VpcRaiseInterrupt(0x1C);
}

void TimerReset(uint32_t startTickCount)
{
    TickObservers.clear();
    memcpy(VpcMemory() + BdaTickCount, &startTickCount, 4);
    ClockSchedule(TickTime(1), EventClass::Tick, [] { RunTick(1); });
}
