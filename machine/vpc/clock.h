// The virtual PC's one clock: an integer count of nanoseconds from power-on, and the
// events that fall due on it, each a plain record (when, in which order, for whom,
// with what argument), so that a clock can be copied, compared and saved with the
// machine it drives. The clock knows no device: the machine runs each event it hands out.
#pragma once
#include <stdint.h>
#include <vector>

typedef int64_t Nanoseconds;

const Nanoseconds NsPerMs = 1000000;
const Nanoseconds NsPerSecond = 1000000000;

// count × multiplier / divisor, rounded toward zero as C++ divides, without a 128-bit
// product: exact while divisor × multiplier fits in 63 bits. Turns one clock's count
// into another's (VGA frames, PIT counts, nanoseconds) for runs of any length.
inline int64_t ScaleCount(int64_t count, int64_t multiplier, int64_t divisor)
{
    return count / divisor * multiplier + count % divisor * multiplier / divisor;
}

// Events due at one time run in this order, then in the order they were set.
enum class EventClass : uint8_t { Timed, Retrace, Tick };

// Whom an event is for, and what its argument says.
enum class EventTarget : uint8_t {
    Retrace,    // the VGA: frame `argument`'s vertical retrace starts
    Tick,       // the BIOS timer: tick `argument`
    KeyRelease, // the keyboard: the key of scan code `argument` is let go
    Host,       // whoever runs the machine: `host(argument)`
};

// Whoever runs the machine schedules its own events as a plain function and an argument.
typedef void (*HostEvent)(int64_t argument);

struct ClockEvent {
    Nanoseconds time;
    EventClass kind;
    EventTarget target;
    uint64_t order; // events due at one time in one class run in the order they were set
    int64_t argument;
    HostEvent host; // for EventTarget::Host
};

struct Clock {
    Nanoseconds now = 0;
    std::vector<ClockEvent> events; // a heap, earliest first
    uint64_t scheduled = 0;         // events ever set: the next one's order
};

// Sets an event at `time` (or now, if that has passed).
void ClockSchedule(Clock& clock, Nanoseconds time, EventClass kind, EventTarget target, int64_t argument,
                   HostEvent host = nullptr);
// Takes out the first event due at or before `time`; false when there is none.
bool ClockTakeDue(Clock& clock, Nanoseconds time, ClockEvent& due);
// When the next event of class Timed is due; INT64_MAX if none.
Nanoseconds ClockNextTimed(const Clock& clock);
// How many events for `host` are still to come.
int ClockPendingFor(const Clock& clock, HostEvent host);
bool operator==(const ClockEvent& a, const ClockEvent& b);
