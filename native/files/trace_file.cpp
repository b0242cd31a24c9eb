// The trace written to a file as the run goes.
#include "native/files/trace_file.h"
#include <errno.h>
#include <stdio.h>
#include "native/files/output_file.h"
#include "session/session.h"

// There is only one trace at a time. TraceFileOpen fills this, WriteEvent writes through it, and
// TraceFileClose completes it.
static OutputFile Trace;

std::string FormatTraceEvent(const TraceEvent& event)
{
    char line[96];
    // Times are divided by 1000 to give the microseconds the lines begin with: 1,500,000 becomes
    // 1500.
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

static void WriteEvent(const TraceEvent& event)
{
    // Once a write has failed, every later event is ignored, so the stop is requested only once.
    if (Trace.writeError)
        return;
    std::string line = FormatTraceEvent(event);
    if (fputs(line.c_str(), Trace.file) < 0 || fputc('\n', Trace.file) < 0) {
        // The first failed write stops the run; the rest of the trace is not worth making.
        NoteWriteError(Trace);
        SessionStopForOutput(FileProblem(Trace.path, Trace.writeError));
    }
}

bool TraceFileOpen(const std::string& path)
{
    int error = 0;
    if (!OpenOutputFile(Trace, path, error)) {
        // Puts the reason back in errno, as the header promises callers.
        errno = error;
        return false;
    }
    // The sink is installed only once the file is open, so every event has a file to go to.
    VpcSetTraceSink(WriteEvent);
    return true;
}

bool TraceFileClose(std::string& problem)
{
    // The sink is removed first, so no event is written while the file is being completed. A trace
    // that was never opened succeeds here with nothing to do.
    VpcSetTraceSink(nullptr);
    if (!Trace.file)
        return true;
    return CompleteOutputFile(Trace, problem);
}
