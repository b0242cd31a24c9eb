// The virtual clock: a heap of due events, earliest first, run in a fixed order.
#include "machine/vpc/clock.h"
#include <algorithm>
#include <vector>

struct DueEvent {
    Nanoseconds time;
    EventClass kind;
    uint64_t order; // events due at one time in one class run in the order they were set
    std::function<void()> run;
};

static Nanoseconds Now;
static std::vector<DueEvent> Events; // a heap, earliest first
static uint64_t EventCount;
static int TimedWaiting; // events of class Timed in the heap
static std::vector<void (*)(Nanoseconds)> CatchUps;
static std::vector<std::function<void()>> AdvanceHooks;

static bool Later(const DueEvent& a, const DueEvent& b)
{
    if (a.time != b.time)
        return a.time > b.time;
    if (a.kind != b.kind)
        return a.kind > b.kind;
    return a.order > b.order;
}

Nanoseconds VpcNow() { return Now; }

void ClockReset()
{
    Now = 0;
    Events.clear();
    EventCount = 0;
    TimedWaiting = 0;
    CatchUps.clear();
    AdvanceHooks.clear();
}

void ClockSchedule(Nanoseconds time, EventClass kind, std::function<void()> callback)
{
    if (kind == EventClass::Timed)
        TimedWaiting++;
    Events.push_back({std::max(time, Now), kind, EventCount++, std::move(callback)});
    std::push_heap(Events.begin(), Events.end(), Later);
}

void VpcAt(Nanoseconds time, std::function<void()> callback) { ClockSchedule(time, EventClass::Timed, std::move(callback)); }

Nanoseconds VpcNextTimed()
{
    if (TimedWaiting == 0)
        return INT64_MAX;
    Nanoseconds next = INT64_MAX;
    for (const DueEvent& event : Events)
        if (event.kind == EventClass::Timed && event.time < next)
            next = event.time;
    return next;
}

void ClockOnCatchUp(void (*catchUp)(Nanoseconds)) { CatchUps.push_back(catchUp); }
void VpcOnAdvance(std::function<void()> hook) { AdvanceHooks.push_back(std::move(hook)); }

// Moves the clock to `time`, the devices that render continuously with it.
static void MoveTo(Nanoseconds time)
{
    for (auto catchUp : CatchUps)
        catchUp(time);
    Now = time;
}

void VpcAdvanceTo(Nanoseconds target)
{
    while (!Events.empty() && Events.front().time <= target) {
        MoveTo(Events.front().time);
        std::pop_heap(Events.begin(), Events.end(), Later);
        DueEvent due = std::move(Events.back());
        Events.pop_back();
        if (due.kind == EventClass::Timed)
            TimedWaiting--;
        due.run();
        for (auto& hook : AdvanceHooks)
            hook();
    }
    if (target > Now) {
        MoveTo(target);
        for (auto& hook : AdvanceHooks)
            hook();
    }
}
