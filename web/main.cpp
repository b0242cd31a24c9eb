// The web page's program: the intro's session on the virtual PC, drawn on the page's
// canvas, heard through its AudioWorklet and paced by its audio clock. The page
// passes what its address asks for (seed, key, no-opl) as arguments.
#include <stdlib.h>
#include <string.h>
#include <string>
#include "session/session.h"
#include "web/front.h"
#include "web/page.h"

// The address's options; false with one sentence in `error`.
static bool ReadArguments(int argc, char** argv, SessionSetup& setup, bool& seedGiven, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (name == "--no-opl") {
            setup.machine.oplPresent = false;
            continue;
        }
        i++;
        if (name == "--seed") {
            char* end = nullptr;
            unsigned long seed = strtoul(value, &end, 10);
            if (!*value || *end != 0 || value[0] == '-' || seed > 0xFFFFFFFFul) {
                error = "--seed needs a whole number from 0 to 4294967295.";
                return false;
            }
            setup.machine.startTickCount = static_cast<uint32_t>(seed);
            seedGiven = true;
        } else if (name == "--key") {
            const char* colon = strchr(value, ':');
            std::string seconds = colon ? std::string(value, colon) : value;
            TimedKey key;
            if (!ParseSeconds(seconds.c_str(), key.time)) {
                error = "--key needs SECONDS[:KEYNAME], for example key=5 or key=5:enter.";
                return false;
            }
            if (!ParseKeyName(colon ? colon + 1 : "space", key.stroke)) {
                error = std::string("Unknown key name '") + (colon + 1) +
                        "': use space, enter, escape, shift, ctrl-break or a letter a-z.";
                return false;
            }
            setup.keys.push_back(key);
        } else {
            error = "Unknown option '" + name + "'.";
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    SessionSetup setup;
    bool seedGiven = false;
    std::string error;
    if (!ReadArguments(argc, argv, setup, seedGiven, error)) {
        WebShowError(error.c_str());
        return 2;
    }
    if (!seedGiven)
        setup.machine.startTickCount = WebTicksSinceMidnight();
    // A person at the page: a key read with nothing typed waits frame by frame.
    setup.interactive = true;
    SessionStart(setup);
    double hold = WebHoldTime();
    if (hold >= 0)
        VpcAt(static_cast<Nanoseconds>(hold), HoldPicture);
    SessionOutput page;
    page.sound = QueueSound;
    SessionAddOutput(page);
    StartOnClick();
    SessionResult result = SessionRun();
    // Back at the DOS prompt, as DOS would show it: the screen stays, its cursor
    // blinking, the sound silent.
    SessionShowPrompt();
    WebEnded(result.exitCode);
    for (;;)
        WaitOneFrame();
}
