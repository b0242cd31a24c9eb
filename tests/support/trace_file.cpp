// Reading a trace file back: the inverse of FormatTraceEvent.
#include "tests/support/trace_file.h"
#include <fstream>
#include <sstream>

// std::stoul throws when the field does not start with a hex digit.
static uint32_t Hex(const std::string& field) { return static_cast<uint32_t>(std::stoul(field, nullptr, 16)); }

std::vector<TraceEvent> ReadTraceFile(const std::string& path)
{
    std::vector<TraceEvent> events;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        long long us;
        std::string kind, a, b;
        // Lines that lack a time or a kind are skipped.
        if (!(fields >> us >> kind))
            continue;
        fields >> a >> b;
        // Times are microseconds scaled to nanoseconds, so "1500 tick" becomes 1500000 ns; the
        // default is a Tick event with both fields zero.
        TraceEvent event{us * 1000, TraceKind::Tick, 0, 0};
        if (kind == "out" || kind == "in") {
            event = {us * 1000, kind == "out" ? TraceKind::Out : TraceKind::In, Hex(a), Hex(b)};
        } else if (kind == "mode" || kind == "exit") {
            event = {us * 1000, kind == "mode" ? TraceKind::Mode : TraceKind::Exit, Hex(a), 0};
        } else if (kind == "wait") {
            // The wait field is read as decimal, unlike the hex fields of the other kinds.
            event = {us * 1000, TraceKind::Wait, static_cast<uint32_t>(std::stoul(a)), 0};
        } else if (kind == "key") {
            // "make" gives 1, and any other word gives 0.
            event = {us * 1000, TraceKind::Key, a == "make" ? 1u : 0u, Hex(b)};
        } else if (kind == "vector") {
            event = {us * 1000, TraceKind::Vector, Hex(a), b == "set" ? 1u : 0u};
        } else if (kind != "tick") {
            continue;
        }
        events.push_back(event);
    }
    return events;
}

Nanoseconds FirstTime(const std::vector<TraceEvent>& trace, TraceKind kind, uint32_t a)
{
    for (const TraceEvent& event : trace)
        if (event.kind == kind && event.a == a)
            return event.time;
    return -1;
}

Nanoseconds TypingStarts(const std::vector<TraceEvent>& trace)
{
    // When text mode never returns, `text` is -1 and every event qualifies, so counting starts at
    // the trace's beginning.
    Nanoseconds text = FirstTime(trace, TraceKind::Mode, 0x03);
    int blanks = 0;
    for (const TraceEvent& event : trace)
        if (event.time >= text && event.kind == TraceKind::Wait && event.a == 40000 && ++blanks == 16)
            return event.time + 40 * NsPerMs;
    return -1;
}
