// The trace as a text file: one line per event, "MICROSECONDS KIND FIELDS", virtual
// time in decimal and fields in lower-case hex (waits in decimal microseconds).
#pragma once
#include <string>
#include "machine/vpc/trace.h"

// out PORT VALUE, in PORT VALUE, mode MODE, wait MICROSECONDS, key make|break SCANCODE,
// vector NUMBER set|restore, tick, exit CODE.
std::string FormatTraceEvent(const TraceEvent& event);
// Every event from now on goes to the file at `path`; false with errno set if it cannot
// be made.
bool TraceFileOpen(const std::string& path);
// Stops the trace and puts the file in place; false if it could not be completed, with one
// sentence naming it and the reason in `problem`.
bool TraceFileClose(std::string& problem);
