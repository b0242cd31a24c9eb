// What the page (page/intro_worker.js, the worker the program runs in, through
// bridge.js) does for the program: the clock, the keys, the canvas and the sound.
// Times cross as doubles of nanoseconds.
#pragma once
#include <stdint.h>

extern "C" {
// Sleeps until the worker's next tick; the program's stack is kept.
void WebWaitFrame();
// The virtual time to run to before the next sleep, given the virtual clock's `now`:
// the page's clock and a lead.
double WebClockTarget(double now);
// The next key event typed on the page, or -1: its WebKeyKind with the WebKeyHeld
// modifiers, the key's KeyboardEvent.code written into `code` (`size` bytes of room).
int WebTakeKey(char* code, int size);
// Tells the page the KeyboardEvent.code of each key the PC has, separated by blanks:
// those keys are the intro's, the others the browser's.
void WebKnownKeys(const char* codes);
// Rows `firstRow` to `firstRow + rowCount - 1` of a picture of RGBA pixels (the rest is
// as last handed over): the screen at virtual time `time`, which the page puts on the
// canvas when its clock reaches that time.
void WebShowPicture(const uint8_t* rgba, int width, int height, int firstRow, int rowCount, double time);
// Hands rendered sound to the page: interleaved stereo 16-bit frames at OplSampleRate,
// the first of them frame `firstFrame` of the run.
void WebSendSound(const int16_t* frames, int count, double firstFrame);
// Whether the program now waits for a keystroke with nothing typed.
void WebShowWaiting(int waiting);
// A run starts.
void WebRunStarts();
void WebHeld(double time);
void WebEnded(int code);
// Whether the page has asked, since the last run ended, for the intro to run again.
int WebRunAgain();
void WebShowError(const char* message);
// The seconds since midnight on the page's own clock: the BIOS tick count the run's
// random seed comes from is worked out from them as a PC's timer would count.
uint32_t WebSecondsSinceMidnight();

// What the page knows for the inspector's panel: whether it shows it, its count of the
// pictures it has shown and passed over this run, and what its pointer is over.
void WebPanelFacts(struct PagePanel* facts);
// Rows `firstRow` to `firstRow + rowCount - 1` of the panel's RGBA pixels (the rest is as
// last handed over), for the page to show with the picture of virtual time `time`.
void WebShowPanel(const uint8_t* rgba, int firstRow, int rowCount, double time);

// For the page to read: the 80x25 text memory (character, attribute), at B800:0000.
const uint8_t* WebTextMemory();
}

// The inspector's panel as the page shows it (WebPanelFacts).
struct PagePanel {
    int32_t open;      // the page shows the panel
    int32_t shown;     // pictures the page has put on the canvas this run
    int32_t missed;    // pictures it passed over, a later one being due already
    int32_t pointerOn; // a PagePointer
    int32_t x, y;      // the dot pointed at: the panel's, or the screen's as the canvas has it
};
enum PagePointer { PointerNowhere = 0, PointerOnPanel = 1, PointerOnScreen = 2 };

// Key events from the page, and the modifiers held with them.
enum WebKeyKind { KeyMake = 0, KeyBreak = 1, KeyCtrlBreak = 2 };
enum WebKeyHeld { KeyShiftHeld = 4, KeyCtrlHeld = 8 };
