// The web page's program: the intro's session on the virtual PC, drawn on the page's
// canvas, heard through its AudioWorklet and paced by its audio clock, run again
// whenever the page asks. The page hands over its address as it is, name and value
// after name and value, and the program reads it by the native command line's rules.
#include <string.h>
#include "session/option_values.h"
#include "session/session.h"
#include "web/front.h"
#include "web/page.h"

// What the address asks for: seed=N, key=SECONDS[:KEY] (repeatable), hold=SECONDS (the
// run stops there and holds its picture), no-opl, and fast, which the page itself reads.
struct Address {
    bool seedGiven = false;
    Nanoseconds hold = -1; // never
};

static bool ReadAddress(int argc, char** argv, SessionSetup& setup, Address& address, Refusal& refusal)
{
    const OptionSpelling spelling = OptionSpelling::Address;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char *name = argv[i], *value = argv[i + 1];
        TimedKey key;
        // A value the address gives once, given twice, is refused as on the command line.
        if ((strcmp(name, "seed") == 0 && address.seedGiven) || (strcmp(name, "hold") == 0 && address.hold >= 0)) {
            RefuseOption(spelling, name, value, strcmp(name, "seed") == 0 ? "seed is given twice: give it once."
                                                                          : "hold is given twice: give it once.",
                         refusal);
            return false;
        }
        if (strcmp(name, "seed") == 0) {
            if (!ReadSeedOption(spelling, value, setup.machine.startTickCount, refusal))
                return false;
            address.seedGiven = true;
        } else if (strcmp(name, "key") == 0) {
            if (!ReadKeyOption(spelling, value, key, refusal))
                return false;
            setup.keys.push_back(key);
        } else if (strcmp(name, "hold") == 0) {
            if (!ReadTimeOption(spelling, name, value, address.hold, refusal))
                return false;
        } else if (strcmp(name, "no-opl") == 0 || strcmp(name, "fast") == 0) {
            bool noOpl = strcmp(name, "no-opl") == 0;
            if (*value) {
                RefuseOption(spelling, name, value, noOpl ? "no-opl takes no value." : "fast takes no value.", refusal);
                return false;
            }
            setup.machine.oplPresent &= !noOpl;
        } else {
            RefuseOption(spelling, name, value, "this page takes seed, key, no-opl, hold and fast.", refusal);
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
    Address address;
    Refusal refusal;
    if (!ReadAddress(argc, argv, setup, address, refusal)) {
        WebShowError(refusal.text);
        return 2;
    }
    WebKnownKeys(PageKeyCodes());
    // A person at the page: a key read with nothing typed waits frame by frame.
    setup.interactive = true;
    for (;;) {
        if (!address.seedGiven)
            setup.machine.startTickCount = TimerTicksAfterMidnight(WebSecondsSinceMidnight());
        SessionStart(setup);
        WatchRun();
        WebRunStarts();
        if (address.hold >= 0)
            VpcAt(address.hold, HoldPicture);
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
