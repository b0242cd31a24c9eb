// What the inspector keeps of a run as it goes, from the machine's trace and its
// retraces: the stage the intro is in, the effect's frames and the last few machine
// events. Each fact is read from what the machine saw, never from the intro.
#pragma once
#include <stdint.h>
#include "machine/vpc/trace.h"

// The intro's stages, in their order.
enum class Stage : uint8_t {
    TextFade,    // the DOS screen fading out, before the first mode set to 13h
    Graphics,    // mode 13h: the logo, the ribbons and the scroller
    Wipe,        // a key changed port 60h: the ribbons are wiped, the DAC left alone
    ClosingFade, // the DAC written again after the wipe: the picture fades out
    Credits,     // back in text mode 03h
    Prompt,      // the program has exited
};
const char* StageName(Stage stage);

// The events of the list: mode sets, vector changes, keys and the exit.
const int LoggedEvents = 12;

struct RunLog {
    Stage stage;
    uint8_t port60;        // the keyboard port as the last key event left it
    uint8_t effectPort60;  // port 60h when the graphics stage began
    int64_t frames;        // retraces since the run started
    int64_t effectFrames;  // retraces the effect loop has waited for
    Nanoseconds wipeStart; // the retrace after which the effect loop saw the key
    TraceEvent events[LoggedEvents]; // a ring: the newest at newest
    int eventCount;
    int newest;
};

// A run just started: the text fade, nothing seen yet.
void RunLogStart(RunLog& log);
// Every event of the trace, in order.
void RunLogNote(RunLog& log, const TraceEvent& event);
// Every retrace, at `time`. The effect loop reads port 60h right after each retrace
// (after the frame's scroller and pulse): a change since the loop began ends the
// graphics stage there.
void RunLogRetrace(RunLog& log, Nanoseconds time);
// Whether the list takes an event of this kind.
bool RunLogLists(const TraceEvent& event);
// Event i of the list, 0 the oldest of those kept.
const TraceEvent& RunLogEvent(const RunLog& log, int i);
