// The trace: one line per event, "MICROSECONDS KIND FIELDS", virtual time in
// decimal and fields in lower-case hex (waits in decimal microseconds).
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "machine/host/vpc.h"

enum class TraceKind : uint8_t {
    Out,     // out PORT VALUE
    In,      // in PORT VALUE
    Mode,    // mode MODE
    Wait,    // wait MICROSECONDS
    Key,     // key make|break SCANCODE   (a: 1 make, 0 break; b: scan code)
    Vector,  // vector NUMBER set|restore (a: number; b: 1 set, 0 restore)
    Tick,    // tick
    Exit,    // exit CODE
};

struct TraceEvent {
    Nanoseconds time;
    TraceKind kind;
    uint32_t a;
    uint32_t b;
};

// Lines go to `file` (null: none); events are kept in memory while capture is on.
void TraceToFile(FILE* file);
void TraceCapture(bool on);
const std::vector<TraceEvent>& TraceEvents();
void TraceClear();
bool TraceActive();
void TraceEmit(TraceKind kind, uint32_t a = 0, uint32_t b = 0);
std::string FormatTraceEvent(const TraceEvent& event);
