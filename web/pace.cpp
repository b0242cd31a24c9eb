// The virtual clock on the page's clock. At each animation frame the intro runs
// until the first vertical retrace at or after the time the page's clock has
// reached, that frame goes on the canvas, and the program sleeps until the next
// animation frame; keys typed in between reach the keyboard when it wakes.
#include "session/session.h"
#include "web/front.h"
#include "web/page.h"

static Nanoseconds Target;
static bool FrameReady;
static bool ShownWaiting;

static void TakeKeys()
{
    for (int event = WebTakeKey(); event >= 0; event = WebTakeKey()) {
        uint8_t scan = static_cast<uint8_t>(event >> 8), ascii = static_cast<uint8_t>(event);
        switch (event >> 16) {
        case KeyMake: VpcKeyDown(scan, ascii); break;
        case KeyBreak: VpcKeyUp(scan); break;
        case KeyCtrlBreak: VpcCtrlBreak(); break;
        default: break;
        }
    }
}

// The frame is complete when its retrace starts: the one the page waits for is kept.
static void OnRetrace(int64_t frame)
{
    if (VgaFrameStart(frame) < Target)
        return;
    DrawScreen();
    FrameReady = true;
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
    if (!FrameReady)
        return;
    FrameReady = false;
    SendSoundWhenDue();
    ShowScreen();
    ShowWaiting();
    WebWaitFrame();
    TakeKeys();
    Target = static_cast<Nanoseconds>(WebClockTarget(static_cast<double>(VpcNow())));
}

void StartPacing()
{
    FrameReady = false;
    ShownWaiting = false;
    ResetSound();
    ForgetShownScreen();
    DrawScreen();
    ShowScreen();
    WebWaitFrame(); // the page wakes the program when it starts the run
    Target = VpcNow();
    VpcOnRetrace(OnRetrace);
    VpcOnAdvance(Step);
}

void HoldPicture(int64_t)
{
    DrawScreen();
    ShowScreen();
    FlushSound();
    WebHeld(static_cast<double>(VpcNow()));
    for (;;)
        WebWaitFrame();
}
