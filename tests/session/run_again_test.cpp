// The web page runs the intro again in one process, where DOS would load the program
// afresh: nothing left from one run may change the next. Each run is compared with a
// first run of the same setup, event for event and on its last screen, after runs of
// other setups (ended by a key, by Ctrl-Break) have come between.
#include <gtest/gtest.h>
#include <stdint.h>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>
#include "tests/support/machine_fixture.h"

namespace {

struct RunRecord {
    int exitCode;
    std::vector<TraceEvent> events;
    std::string screen; // the text memory after the prompt
};

struct RunSetup {
    const char* name;
    uint32_t seed;
    std::vector<TimedKey> keys;
};

Nanoseconds Seconds(double seconds) { return static_cast<Nanoseconds>(seconds * NsPerSecond); }

RunRecord RunOnce(const RunSetup& setup)
{
    SessionSetup session;
    session.machine.startTickCount = setup.seed;
    session.keys = setup.keys;
    SessionStart(session);
    VpcClearTrace();
    VpcCaptureTrace(true);
    SessionResult result = SessionRun();
    SessionShowPrompt();
    RunRecord record{result.exitCode, VpcTraceEvents(),
                     std::string(reinterpret_cast<const char*>(VpcMemory() + TextAddress), 4000)};
    VpcCaptureTrace(false);
    VpcClearTrace();
    return record;
}

// The index of the first event that differs, or -1.
long FirstDifference(const std::vector<TraceEvent>& a, const std::vector<TraceEvent>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i].time != b[i].time || a[i].kind != b[i].kind || a[i].a != b[i].a || a[i].b != b[i].b)
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// The events from the first difference on, side by side, for the failure message.
std::string Around(const std::vector<TraceEvent>& a, const std::vector<TraceEvent>& b)
{
    long first = FirstDifference(a, b);
    std::string text;
    for (long i = first; i >= 0 && i < first + 4 && static_cast<size_t>(i) < std::min(a.size(), b.size()); i++)
        text += "\n  at " + std::to_string(a[i].time) + ": kind " + std::to_string(static_cast<int>(a[i].kind)) + " " +
                std::to_string(a[i].a) + " " + std::to_string(a[i].b) + " against kind " +
                std::to_string(static_cast<int>(b[i].kind)) + " " + std::to_string(b[i].a) + " " + std::to_string(b[i].b);
    return text;
}

TEST(RunAgain, EveryRunInOneProcessIsTheFirstOverAgain)
{
    const RunSetup Setups[] = {
        // Keys in the scroller's colour fade, which they leave at different levels.
        {"key at 5.5 s", 7, {{Seconds(5.5), {Key::Space, 0}}, {Seconds(6), {Key::Letter, 'a'}}}},
        {"key at 6.5 s", 1, {{Seconds(6.5), {Key::Enter, 0}}}},
        {"key at 9 s", 2, {{Seconds(9), {Key::Space, 0}}}},
        {"Ctrl-Break at 4 s", 3, {{Seconds(4), {Key::CtrlBreak, 0}}}},
    };
    std::vector<RunRecord> first;
    for (const RunSetup& setup : Setups)
        first.push_back(RunOnce(setup));
    // Again, in the opposite order, so that each follows a different run.
    for (size_t i = std::size(Setups); i-- > 0;) {
        SCOPED_TRACE(Setups[i].name);
        RunRecord again = RunOnce(Setups[i]);
        EXPECT_EQ(again.exitCode, first[i].exitCode);
        EXPECT_EQ(FirstDifference(again.events, first[i].events), -1)
            << again.events.size() << " events against " << first[i].events.size() << Around(again.events, first[i].events);
        EXPECT_EQ(again.screen, first[i].screen);
    }
}

} // namespace
