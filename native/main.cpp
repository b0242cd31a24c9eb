// The native program: the intro on the virtual PC, in a window or headless.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <string>
#include "native/file_outputs.h"
#include "native/files/inspected.h"
#include "native/files/output_file.h"
#include "native/options.h"
#include "native/progress.h"
#include "native/window/window.h"
#include "session/session.h"

// A PC's BIOS counts ticks from midnight; the seed of a run comes from that count.
static uint32_t TicksSinceMidnight()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    uint32_t seconds = static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return TimerTicksAfterMidnight(seconds);
}

// Messages carry the name the program was started by: peach-mint once installed,
// intro in the build tree.
static int Fail(const std::string& message, int code)
{
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    return code;
}

// SIGINT, SIGTERM and SIGHUP end the run at its next event, with every output
// completed and the shell's usual codes, 128 + the signal.
static void StopOnSignal(int number) { SessionRequestStop(128 + number); }

static void StopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = StopOnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction hangup;
    // Started with nohup, a hang-up stays ignored.
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
}

// A write to a closed pipe, or past the file size limit, fails with EPIPE or EFBIG
// like any other failed write, instead of killing the program without a word.
static void FailWritesInsteadOfDying()
{
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

// The words of the command line for a run that stopped for want of a key.
static const char* StopMessage(const SessionResult& result)
{
    if (!result.stopped)
        return nullptr;
    switch (result.reason) {
    case StopReason::KeysSpent:
        return "The intro waits for a key, but the key script has no key left: add a later --key.";
    case StopReason::WaitedTooLong:
        return "The intro still waits for a key a minute after the last --key: add a later --key.";
    default:
        return nullptr;
    }
}

int main(int argc, char** argv)
{
    FailWritesInsteadOfDying();
    RemoveTemporariesOnDeadlySignals();
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error))
        return Fail(error, 2);
    if (options.help) {
        PrintHelp();
        return 0;
    }
    if (!CheckFileOutputs(options, error))
        return Fail(error, 2);

    SessionSetup setup;
    setup.machine.oplPresent = !options.noOpl;
    setup.machine.fmCore = options.fmCore;
    setup.machine.startTickCount = options.seedGiven ? options.seed : TicksSinceMidnight();
    // A video is rendered headless, as fast as the encoder takes the frames.
    setup.interactive = !options.headless && options.videoPath.empty();
    if (!setup.interactive && options.keys.empty())
        options.keys.push_back({20 * NsPerSecond, {Key::Space, 0}});
    setup.keys = options.keys;
    SessionStart(setup);
    // The panel's log follows the run from its start, before any output that shows it:
    // in the window always, so that the panel is right whenever it is opened.
    if (options.inspect || setup.interactive)
        InspectorWatch(RunInspector);
    StopOnSignals();

    if (setup.interactive) {
        if (!WindowOpen(options.integerScaling, error))
            return Fail(error, 2);
        if (options.inspect)
            WindowTogglePanel();
        if (!AudioOpen(error))
            fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        WindowAttachToSession();
    }
    if (!AddFileOutputs(options, error))
        return Fail(error, 2);
    // A video shows its own progress.
    if (!setup.interactive && options.videoPath.empty())
        ShowProgressOnTerminal();

    SessionResult result = SessionRun();
    if (setup.interactive) {
        if (result.programEnded) {
            SessionShowPrompt();
            SessionWaitForKeyAtPrompt(result);
        }
        AudioClose();
        WindowClose();
    }
    if (const char* message = StopMessage(result))
        return Fail(message, result.exitCode);
    if (!result.message.empty())
        return Fail(result.message, result.exitCode);
    return result.exitCode;
}
