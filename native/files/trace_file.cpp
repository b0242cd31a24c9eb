// The trace written to a file as the run goes.
#include "native/files/trace_file.h"
#include <errno.h>
#include <stdio.h>
#include "machine/vpc/vpc.h"
#include "native/files/file_problem.h"

static FILE* File;
static std::string Path;
static int WriteError; // errno of the first write that failed; 0 if none

std::string FormatTraceEvent(const TraceEvent& event)
{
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

static void WriteEvent(const TraceEvent& event)
{
    std::string line = FormatTraceEvent(event);
    if ((fputs(line.c_str(), File) < 0 || fputc('\n', File) < 0) && !WriteError)
        WriteError = errno;
}

bool TraceFileOpen(const std::string& path)
{
    File = fopen(path.c_str(), "w");
    if (!File)
        return false;
    Path = path;
    WriteError = 0;
    VpcSetTraceSink(WriteEvent);
    return true;
}

bool TraceFileClose(std::string& problem)
{
    VpcSetTraceSink(nullptr);
    if (!File)
        return true;
    FILE* file = File;
    File = nullptr;
    return CloseWrittenFile(file, Path, WriteError, problem);
}
