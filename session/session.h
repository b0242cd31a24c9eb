// One run of the intro on the virtual PC, the same for every front end: the machine
// reset, the key script, the program run to whichever end it meets, the outputs
// completed on every way a run ends, and the DOS prompt after it.
#pragma once
#include <stdint.h>
#include <functional>
#include <string>
#include <vector>
#include "machine/vpc/boundary.h"
#include "machine/vpc/dos_prompt.h"
#include "machine/vpc/vpc.h"
#include "session/key_script.h"

// Why a run stopped before the program ended it.
enum class StopReason {
    KeysSpent,     // a key read with no scripted key to come
    WaitedTooLong, // still no key a minute after the last scripted one
    Closed,        // the person closed the window
    Signal,        // SIGINT or SIGTERM
    OutputFailed,  // an output cannot go on (a write failed, ffmpeg stopped reading)
};

// Thrown from inside the run to stop it; the session catches it.
struct SessionStop {
    int exitCode;
    StopReason reason;
    const char* message; // one sentence for the user, or null
};

struct SessionSetup {
    VpcConfig machine;
    std::vector<TimedKey> keys;
    // A person at the keyboard: a key read with nothing typed waits for them, and
    // nothing stops the run for want of keys. Without one, the key script is all.
    bool interactive = false;
};

// What a recording carries on for after the intro's end: the chip's notes are keyed
// off and at their quietest, and fall silent well within it.
const Nanoseconds RecordingTail = 250 * NsPerMs;
// Runs the clock on for RecordingTail once the music has stopped, the chip silenced:
// what records the sound then ends on the chip's own silence, not on a cut.
void RunRecordingTail();

// Something a run leaves behind: a file, a video, a sound device.
struct SessionOutput {
    std::function<void(const int16_t* frames, int count)> sound; // the OPL2's output
    std::function<void(int64_t frame)> retrace;                   // each vertical retrace
    // When the run has ended, by any path: completes the output; false when it could
    // not (with a sentence in `error`, or none for the general one).
    std::function<bool(std::string& error)> finish;
    // A recording of the sound (a WAV file, a video): after the intro has ended it
    // goes on for a short tail, so that it ends on the silenced chip, not on a cut.
    bool tail = false;
};

struct SessionResult {
    int exitCode;
    bool programEnded; // the program ended itself (0, or 255 after Ctrl-Break)
    bool stopped;      // a SessionStop ended it
    StopReason reason;
    std::string message; // a sentence for the user, or empty
};

// How the run ended, for the outputs as they finish (valid from then on).
const SessionResult& SessionEnding();
// A key read with an empty buffer, for a run without a person: the clock moves on to
// the next scripted key; with none to come, the run stops (SessionStop, KeysSpent).
void WaitForScriptedKey();
// Resets the machine and schedules the key script; outputs are added after this.
void SessionStart(const SessionSetup& setup);
void SessionAddOutput(const SessionOutput& output);
// Runs the intro to its end, then completes every output, whatever the end was: the
// others first, then, after the intro's own end, the recordings once their tail is in.
SessionResult SessionRun();
// Whether the program now waits in a key read with nothing typed.
bool SessionWaitingForKey();
// Asks the run to stop at its next event with `exitCode` (safe from a signal handler).
void SessionRequestStop(int exitCode);
// How many times a stop was asked for since the run started: an output that waits on
// another program sees a new request while it completes.
int SessionStopRequests();
// Throws the asked-for stop, if any: for an output that waits inside the run.
void SessionCheckStop();
// An output could not be written: the run stops at its next event with exit code 2
// and `problem` as its message; the other outputs are completed. The first one counts.
void SessionStopForOutput(const std::string& problem);
// After the program: the DOS prompt with the keys still typed. Then, for a person,
// the screen stays until a key or until the window is closed; a signal meanwhile
// gives `result` its exit code.
void SessionShowPrompt();
void SessionWaitForKeyAtPrompt(SessionResult& result);
