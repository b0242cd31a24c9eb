// The session: what every front end does around the program, done once.
#include "session/session.h"
#include <signal.h>
#include "intro/intro.h"

// The machine every run is on: switched on afresh at each start.
static Vpc Machine;

// An output, and whether it still takes sound and pictures (until it is finished).
struct ActiveOutput {
    SessionOutput output;
    bool active;
};
static std::vector<ActiveOutput> Outputs;
static bool Interactive;
static bool Waiting;
static volatile sig_atomic_t RequestedStop;
static volatile sig_atomic_t StopRequests;
static std::string OutputProblem; // the first output that failed; empty if none
static SessionResult Ending;

// A headless run whose keys are all spent may wait forever (a key pressed before the
// graphics stage began does not end it): it stops a minute after the last key.
static const Nanoseconds GiveUpAfterLastKey = 60 * NsPerSecond;

static void SendSound(const int16_t* frames, int count)
{
    for (ActiveOutput& entry : Outputs)
        if (entry.active && entry.output.sound)
            entry.output.sound(frames, count);
}

static void CheckRequestedStop()
{
    if (RequestedStop)
        throw SessionStop{RequestedStop, StopReason::Signal, nullptr};
    if (!OutputProblem.empty())
        throw SessionStop{2, StopReason::OutputFailed, OutputProblem.c_str()};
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
        VpcWaitOneFrame();
    else
        WaitForScriptedKey();
    Waiting = !VpcHasKey();
}

static void GiveUp(int64_t) { throw SessionStop{3, StopReason::WaitedTooLong, nullptr}; }

void SessionStart(const SessionSetup& setup)
{
    VpcPowerOn(Machine, setup.machine);
    Outputs.clear();
    Interactive = setup.interactive;
    Waiting = false;
    RequestedStop = 0;
    StopRequests = 0;
    OutputProblem.clear();
    VpcSetKeyWait(WaitForKey);
    VpcOnAdvance(CheckRequestedStop);
    Nanoseconds lastKey = 0;
    for (const TimedKey& key : setup.keys) {
        ScriptKey(key.time, key.stroke);
        lastKey = key.time > lastKey ? key.time : lastKey;
    }
    if (!Interactive)
        VpcAt(lastKey + GiveUpAfterLastKey, GiveUp);
    VpcSetAudioSink(SendSound);
}

void SessionAddOutput(const SessionOutput& output)
{
    size_t index = Outputs.size();
    Outputs.push_back({output, true});
    if (output.retrace)
        VpcOnRetrace([index](int64_t frame) {
            if (Outputs[index].active)
                Outputs[index].output.retrace(frame);
        });
}

bool SessionWaitingForKey() { return Waiting; }
void SessionRequestStop(int exitCode)
{
    RequestedStop = exitCode;
    StopRequests = StopRequests + 1;
}

int SessionStopRequests() { return StopRequests; }
void SessionCheckStop() { CheckRequestedStop(); }

void SessionStopForOutput(const std::string& problem)
{
    if (OutputProblem.empty())
        OutputProblem = problem;
}

const SessionResult& SessionEnding() { return Ending; }

// Whether an output still takes sound and pictures.
static bool AnyActive()
{
    for (const ActiveOutput& entry : Outputs)
        if (entry.active)
            return true;
    return false;
}

// Completes the active outputs with or without a tail, each once: sound and pictures
// rendered from then on go to the others only. The first problem said is kept.
static void FinishOutputs(bool tail, bool& failed, std::string& error)
{
    for (ActiveOutput& entry : Outputs) {
        if (!entry.active || entry.output.tail != tail)
            continue;
        entry.active = false;
        std::string problem;
        if (entry.output.finish && !entry.output.finish(problem)) {
            failed = true;
            if (error.empty())
                error = problem;
        }
    }
}

void RunRecordingTail() { VpcAdvanceTo(VpcNow() + RecordingTail); }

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
    bool failed = false;
    std::string error;
    FinishOutputs(false, failed, error);
    if (result.programEnded && AnyActive()) {
        // Nothing of the intro runs any more: the clock only renders the chip and the
        // retraces for the recordings (keys and stops still scheduled do no harm).
        try {
            RunRecordingTail();
        } catch (const SessionStop&) {
        }
    }
    FinishOutputs(true, failed, error);
    if (failed && !result.stopped) {
        result.exitCode = 2;
        result.message = error.empty() ? "Could not complete every output file." : error;
    } else if (failed && result.reason == StopReason::Signal) {
        result.message = error; // said, though the signal's code stays
    }
    return result;
}

void SessionShowPrompt() { PromptShowAfterProgram(VpcInUse().vga, VpcInUse().memory); }

void SessionWaitForKeyAtPrompt(SessionResult& result)
{
    try {
        while (!VpcHasKey())
            VpcWaitOneFrame();
    } catch (const SessionStop& stop) {
        if (stop.reason == StopReason::Signal)
            result.exitCode = stop.exitCode;
    }
}
