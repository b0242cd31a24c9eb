// The web page's program: the intro on the virtual PC, drawn on the page's canvas,
// heard through its AudioWorklet and paced by its audio clock. The page passes the
// host program's options that make sense here (--seed, --key, --no-opl) as arguments.
#include "intro/intro.h"
#include "machine/host/opl2.h"
#include "machine/host/options.h"
#include "web/front.h"
#include "web/page.h"

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        WebShowError(error.c_str());
        return 2;
    }
    VpcConfig config;
    config.oplPresent = !options.noOpl;
    config.startTickCount = options.seedGiven ? options.seed : WebTicksSinceMidnight();
    VpcReset(config);
    // A person at the page: a key read with nothing typed waits frame by frame.
    VpcSetInteractive(true);
    for (const TimedKey& key : options.keys)
        VpcScheduleKey(key.time, key.stroke);
    double hold = WebHoldTime();
    if (hold >= 0)
        VpcAt(static_cast<Nanoseconds>(hold), HoldPicture);
    Opl2SetSink(QueueSound);
    StartOnClick();
    try {
        IntroMain();
    } catch (const ProgramEnded& end) {
        WebEnded(end.code);
    }
    // Back at the DOS prompt: the screen stays, its cursor blinking, the sound silent.
    for (;;)
        VpcAdvanceTo(FrameStart(FrameAt(VpcNow()) + 1));
}
