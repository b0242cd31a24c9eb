// The session: what every front end does around the program, done once.
#include "session/session.h"
#include <signal.h>
#include "intro/intro.h"

static std::vector<SessionOutput> Outputs;
static bool Interactive;
static bool Waiting;
static volatile sig_atomic_t RequestedStop;
static SessionResult Ending;

// A headless run whose keys are all spent may wait forever (a key pressed before the
// graphics stage began does not end it): it stops a minute after the last key.
static const Nanoseconds GiveUpAfterLastKey = 60 * NsPerSecond;

static void SendSound(const int16_t* frames, int count)
{
    for (SessionOutput& output : Outputs)
        if (output.sound)
            output.sound(frames, count);
}

static void CheckRequestedStop()
{
    if (RequestedStop)
        throw SessionStop{RequestedStop, StopReason::Signal, nullptr};
}

void WaitForScriptedKey()
{
    if (!ScriptedKeysPending())
        throw SessionStop{3, StopReason::KeysSpent, nullptr};
    VpcAdvanceTo(VpcNextTimed());
}

static void WaitForKey()
{
    Waiting = true;
    if (Interactive)
        WaitOneFrame();
    else
        WaitForScriptedKey();
    Waiting = !KeyboardHasKey();
}

void SessionStart(const SessionSetup& setup)
{
    VpcReset(setup.machine);
    ResetKeyScript();
    Outputs.clear();
    Interactive = setup.interactive;
    Waiting = false;
    RequestedStop = 0;
    VpcSetKeyWait(WaitForKey);
    VpcOnAdvance(CheckRequestedStop);
    Nanoseconds lastKey = 0;
    for (const TimedKey& key : setup.keys) {
        ScriptKey(key.time, key.stroke);
        lastKey = key.time > lastKey ? key.time : lastKey;
    }
    if (!Interactive)
        VpcAt(lastKey + GiveUpAfterLastKey, [] { throw SessionStop{3, StopReason::WaitedTooLong, nullptr}; });
    Opl2SetSink(SendSound);
}

void SessionAddOutput(const SessionOutput& output)
{
    Outputs.push_back(output);
    if (output.retrace)
        VpcOnRetrace(output.retrace);
}

bool SessionWaitingForKey() { return Waiting; }
void SessionRequestStop(int exitCode) { RequestedStop = exitCode; }

const SessionResult& SessionEnding() { return Ending; }

SessionResult SessionRun()
{
    SessionResult& result = Ending;
    result = SessionResult{0, false, false, StopReason::KeysSpent, ""};
    try {
        IntroMain();
    } catch (const ProgramEnded& end) {
        result.exitCode = end.code;
        result.programEnded = true;
    } catch (const SessionStop& stop) {
        result.exitCode = stop.exitCode;
        result.stopped = true;
        result.reason = stop.reason;
        if (stop.message)
            result.message = stop.message;
    }
    Waiting = false;
    // The outputs end here, each once: sound rendered from now on goes nowhere.
    std::vector<SessionOutput> outputs;
    outputs.swap(Outputs);
    bool failed = false;
    std::string error;
    for (SessionOutput& output : outputs) {
        std::string problem;
        if (output.finish && !output.finish(problem)) {
            failed = true;
            if (error.empty())
                error = problem;
        }
    }
    if (failed && !result.stopped) {
        result.exitCode = 2;
        result.message = error.empty() ? "Could not complete every output file (disk full?)." : error;
    }
    return result;
}

void SessionShowPrompt() { ShowPromptAfterProgram(); }

void SessionWaitForKeyAtPrompt()
{
    try {
        while (!KeyboardHasKey())
            WaitOneFrame();
    } catch (const SessionStop&) {
    }
}
