// The trace of what the program asked of the machine, in virtual time.
#include "machine/vpc/trace.h"

static TraceSink Sink;
static bool Capturing;
static std::vector<TraceEvent> Captured;

void TraceToSink(TraceSink sink) { Sink = sink; }
void TraceCapture(bool on) { Capturing = on; }
const std::vector<TraceEvent>& TraceEvents() { return Captured; }
void TraceClear() { Captured.clear(); }

void TraceEmit(TraceKind kind, uint32_t a, uint32_t b)
{
    if (!Sink && !Capturing)
        return;
    TraceEvent event{VpcNow(), kind, a, b};
    if (Capturing)
        Captured.push_back(event);
    if (Sink)
        Sink(event);
}
