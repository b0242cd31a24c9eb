// The trace of what the program asked of the machine, in virtual time.
#include "machine/vpc/trace.h"

void TraceEmit(Trace& trace, Nanoseconds now, TraceKind kind, uint32_t a, uint32_t b)
{
    if (!trace.sink && !trace.capturing)
        return;
    TraceEvent event{now, kind, a, b};
    if (trace.capturing)
        trace.captured.push_back(event);
    if (trace.sink)
        trace.sink(event);
}

bool operator==(const TraceEvent& a, const TraceEvent& b)
{
    return a.time == b.time && a.kind == b.kind && a.a == b.a && a.b == b.b;
}
