// The virtual clock ahead of the page's clock. At each tick of the page's worker the
// intro runs up to the time the page asks for (its audio clock and a lead, so that the
// sound is made before it is due), every retrace on the way is drawn and handed to the
// page, which shows each picture when its time comes, and the program sleeps until the
// next tick; keys typed in between reach the keyboard when it wakes.
#include "session/session.h"
#include "web/front.h"
#include "web/page.h"

static Nanoseconds Target;
static bool ShownWaiting;

static void TakeKeys()
{
    char code[32];
    for (int event = WebTakeKey(code, sizeof code); event >= 0; event = WebTakeKey(code, sizeof code))
        PressPageKey(event, code);
}

// The frame is complete when its retrace starts.
static void OnRetrace(int64_t)
{
    DrawScreen();
    ShowScreen();
    ShowPanel();
}

static void ShowWaiting()
{
    bool waiting = SessionWaitingForKey();
    if (waiting != ShownWaiting)
        WebShowWaiting(waiting);
    ShownWaiting = waiting;
}

static void Step()
{
    if (VpcNow() < Target)
        return;
    FlushSound();
    ShowWaiting();
    WebWaitFrame();
    TakeKeys();
    Target = static_cast<Nanoseconds>(WebClockTarget(static_cast<double>(VpcNow())));
}

void StartPacing()
{
    ShownWaiting = false;
    ResetSound();
    ForgetShownScreen();
    DrawScreen();
    ShowScreen();
    WebWaitFrame(); // the page wakes the program when it starts the run
    Target = static_cast<Nanoseconds>(WebClockTarget(static_cast<double>(VpcNow())));
    VpcOnRetrace(OnRetrace);
    VpcOnAdvance(Step);
}

void HoldPicture(int64_t)
{
    DrawScreen();
    ShowScreen();
    ShowPanel();
    FlushSound();
    WebHeld(static_cast<double>(VpcNow()));
    // The picture stays; the panel still follows the pointer.
    for (;;) {
        WebWaitFrame();
        ShowPanel();
    }
}
