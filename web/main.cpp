// The web page's program: the intro's session on the virtual PC, drawn on the page's
// canvas, heard through its AudioWorklet and paced by its audio clock, run again
// whenever the page asks. The page reads its address itself and hands over what it
// asks for, already checked, as arguments: --seed N, --key NANOSECONDS:NAME, --no-opl.
#include <string.h>
#include "session/numbers.h"
#include "session/session.h"
#include "web/front.h"
#include "web/page.h"

// "NANOSECONDS:NAME": a scripted key.
static bool ReadScriptedKey(char* text, TimedKey& key)
{
    char* colon = text;
    while (*colon && *colon != ':')
        colon++;
    if (!*colon)
        return false;
    *colon = 0;
    uint64_t time;
    if (!ParseWhole(text, INT64_MAX, time) || !ParseKeyName(colon + 1, key.stroke))
        return false;
    key.time = static_cast<Nanoseconds>(time);
    return true;
}

static bool ReadArguments(int argc, char** argv, SessionSetup& setup, bool& seedGiven)
{
    for (int i = 1; i < argc; i++) {
        const char* name = argv[i];
        char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t seed;
        TimedKey key;
        if (strcmp(name, "--no-opl") == 0) {
            setup.machine.oplPresent = false;
        } else if (strcmp(name, "--seed") == 0 && value && ParseWhole(value, 0xFFFFFFFFu, seed)) {
            setup.machine.startTickCount = static_cast<uint32_t>(seed);
            seedGiven = true;
            i++;
        } else if (strcmp(name, "--key") == 0 && value && ReadScriptedKey(value, key)) {
            setup.keys.push_back(key);
            i++;
        } else {
            return false;
        }
    }
    return true;
}

// Back at the DOS prompt, as DOS would show it: the screen stays, its cursor
// blinking, the sound silent, until the page asks for another run.
static void StayAtPrompt()
{
    while (!WebRunAgain())
        VpcWaitOneFrame();
}

int main(int argc, char** argv)
{
    SessionSetup setup;
    bool seedGiven = false;
    if (!ReadArguments(argc, argv, setup, seedGiven)) {
        WebShowError("The page handed the program an option it does not take.");
        return 2;
    }
    // A person at the page: a key read with nothing typed waits frame by frame.
    setup.interactive = true;
    for (;;) {
        if (!seedGiven)
            setup.machine.startTickCount = TimerTicksAfterMidnight(WebSecondsSinceMidnight());
        SessionStart(setup);
        double hold = WebHoldTime();
        if (hold >= 0)
            VpcAt(static_cast<Nanoseconds>(hold), HoldPicture);
        SessionOutput page;
        page.sound = QueueSound;
        SessionAddOutput(page);
        StartPacing();
        SessionResult result = SessionRun();
        SessionShowPrompt();
        WebEnded(result.exitCode);
        StayAtPrompt();
    }
}
