// The trace of what the intro asked of the machine, in virtual time.
#include "machine/host/trace.h"

// Independent: events go to the file, to memory, to both or nowhere.
static FILE* TraceFile;
static bool Capturing;
// Grows with every event while capturing, until TraceClear.
static std::vector<TraceEvent> Captured;

void TraceToFile(FILE* file) { TraceFile = file; }
void TraceCapture(bool on) { Capturing = on; }
const std::vector<TraceEvent>& TraceEvents() { return Captured; }
void TraceClear() { Captured.clear(); }
bool TraceActive() { return TraceFile || Capturing; }

std::string FormatTraceEvent(const TraceEvent& event)
{
    // Time is shown in whole microseconds, truncated (1,500,999 ns gives 1500); every number is
    // hex except the wait's, and snprintf cuts any line past 95 characters.
    char line[96];
    long long us = event.time / 1000;
    switch (event.kind) {
    case TraceKind::Out: snprintf(line, sizeof line, "%lld out %x %x", us, event.a, event.b); break;
    case TraceKind::In: snprintf(line, sizeof line, "%lld in %x %x", us, event.a, event.b); break;
    case TraceKind::Mode: snprintf(line, sizeof line, "%lld mode %x", us, event.a); break;
    case TraceKind::Wait: snprintf(line, sizeof line, "%lld wait %u", us, event.a); break;
    case TraceKind::Key:
        snprintf(line, sizeof line, "%lld key %s %x", us, event.a ? "make" : "break", event.b);
        break;
    case TraceKind::Vector:
        snprintf(line, sizeof line, "%lld vector %x %s", us, event.a, event.b ? "set" : "restore");
        break;
    case TraceKind::Tick: snprintf(line, sizeof line, "%lld tick", us); break;
    case TraceKind::Exit: snprintf(line, sizeof line, "%lld exit %x", us, event.a); break;
    }
    return line;
}

void TraceEmit(TraceKind kind, uint32_t a, uint32_t b)
{
    // Returns before reading the clock when nothing takes events.
    if (!TraceFile && !Capturing)
        return;
    // Stamped with the virtual time at the moment of emission.
    TraceEvent event{VpcNow(), kind, a, b};
    if (Capturing)
        Captured.push_back(event);
    if (TraceFile) {
        std::string line = FormatTraceEvent(event);
        fputs(line.c_str(), TraceFile);
        fputc('\n', TraceFile);
    }
}
