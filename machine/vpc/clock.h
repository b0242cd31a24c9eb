// The virtual PC's one clock: an integer count of nanoseconds from power-on, and the
// events that fall due on it. The clock knows no device: each device registers what
// must happen at a time (a retrace, a tick, the OPL2's catch-up rendering).
#pragma once
#include <stdint.h>
#include <functional>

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

// Clock 0, nothing scheduled, no catch-up or advance hooks.
void ClockReset();
Nanoseconds VpcNow();
// Runs every event up to `time`, then leaves the clock there. Never moves it back.
void VpcAdvanceTo(Nanoseconds time);
// Runs `callback` when the clock reaches `time` (with the clock at that time).
void VpcAt(Nanoseconds time, std::function<void()> callback);
// The same for a device's own recurring events, ordered by their class.
void ClockSchedule(Nanoseconds time, EventClass kind, std::function<void()> callback);
// When the next timed callback (not a device's event) is due; INT64_MAX if none.
Nanoseconds VpcNextTimed();
// `catchUp` runs before the clock moves to a new time, with that time: a device that
// renders continuously (the OPL2's sound) brings itself up to it.
void ClockOnCatchUp(void (*catchUp)(Nanoseconds time));
// Runs `hook` whenever the clock has moved (interactive pacing and input).
void VpcOnAdvance(std::function<void()> hook);
