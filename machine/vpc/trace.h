// The trace: every machine event the program causes, with its virtual time, as data.
// Tests capture it in memory; a front end may hand each event to a sink (a file).
#pragma once
#include <stdint.h>
#include <vector>
#include "machine/vpc/clock.h"

enum class TraceKind : uint8_t {
    Out,     // PORT VALUE
    In,      // PORT VALUE
    Mode,    // MODE
    Wait,    // MICROSECONDS
    Key,     // a: 1 make, 0 break; b: scan code
    Vector,  // a: number; b: 1 set, 0 restore
    Tick,
    Exit,    // CODE
};

struct TraceEvent {
    Nanoseconds time;
    TraceKind kind;
    uint32_t a;
    uint32_t b;
};
bool operator==(const TraceEvent& a, const TraceEvent& b);

typedef void (*TraceSink)(const TraceEvent& event);

struct Trace {
    TraceSink sink = nullptr;        // every event goes here too (null: none)
    bool capturing = false;          // events are kept in `captured`
    std::vector<TraceEvent> captured;
};

void TraceEmit(Trace& trace, Nanoseconds now, TraceKind kind, uint32_t a = 0, uint32_t b = 0);
