// A trace written by the program's --trace, read back into trace events.
#pragma once
#include <string>
#include <vector>
#include "native/files/trace_file.h"

// Every line of the file as the event it was written from (times to the microsecond).
std::vector<TraceEvent> ReadTraceFile(const std::string& path);
// The time of the first event of `kind` whose first field is `a`; -1 if none.
Nanoseconds FirstTime(const std::vector<TraceEvent>& trace, TraceKind kind, uint32_t a);
// Where the credits begin: the end of the sixteenth 40 ms wait after text mode returns.
Nanoseconds TypingStarts(const std::vector<TraceEvent>& trace);
