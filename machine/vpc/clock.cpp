// The virtual clock: a heap of due events, earliest first, taken out in a fixed order.
#include "machine/vpc/clock.h"
#include <algorithm>

// Later is the heap's comparison, so the front is the earliest event; at one time Timed runs
// before Retrace before Tick, then lower order first.
static bool Later(const ClockEvent& a, const ClockEvent& b)
{
    if (a.time != b.time)
        return a.time > b.time;
    if (a.kind != b.kind)
        return a.kind > b.kind;
    return a.order > b.order;
}

void ClockSchedule(Clock& clock, Nanoseconds time, EventClass kind, EventTarget target, int64_t argument,
                   HostEvent host)
{
    // A time already past is moved to now, and `scheduled` numbers each event so that ties keep
    // the order they were set in.
    clock.events.push_back({std::max(time, clock.now), kind, target, clock.scheduled++, argument, host});
    std::push_heap(clock.events.begin(), clock.events.end(), Later);
}

bool ClockTakeDue(Clock& clock, Nanoseconds time, ClockEvent& due)
{
    if (clock.events.empty() || clock.events.front().time > time)
        return false;
    std::pop_heap(clock.events.begin(), clock.events.end(), Later);
    due = clock.events.back();
    clock.events.pop_back();
    return true;
}

Nanoseconds ClockNextTimed(const Clock& clock)
{
    // The heap is ordered by time across all classes, so finding the next Timed event needs a scan
    // of every event.
    Nanoseconds next = INT64_MAX;
    for (const ClockEvent& event : clock.events)
        if (event.kind == EventClass::Timed && event.time < next)
            next = event.time;
    return next;
}

int ClockPendingFor(const Clock& clock, HostEvent host)
{
    int count = 0;
    for (const ClockEvent& event : clock.events)
        count += event.target == EventTarget::Host && event.host == host;
    return count;
}

bool operator==(const ClockEvent& a, const ClockEvent& b)
{
    return a.time == b.time && a.kind == b.kind && a.target == b.target && a.order == b.order &&
           a.argument == b.argument && a.host == b.host;
}
