// What the page (page/page.js, through bridge.js) does for the program: the clock,
// the keys, the canvas and the sound. Times cross as doubles of nanoseconds.
#pragma once
#include <stdint.h>

extern "C" {
// Sleeps until the page's next animation frame; the program's stack is kept.
void WebWaitFrame();
// The virtual time the page's clock has reached, given the virtual clock's `now`.
double WebClockTarget(double now);
// The next key event typed on the page, or -1: kind << 16 | scan code << 8 | ASCII.
int WebTakeKey();
// Puts rows `firstRow` to `firstRow + rowCount - 1` of a picture of RGBA pixels on the
// canvas (the rest is as last shown): the screen at virtual time `time`.
void WebShowPicture(const uint8_t* rgba, int width, int height, int firstRow, int rowCount, double time);
// Hands rendered sound to the page: interleaved stereo 16-bit frames at OplSampleRate,
// the first of them frame `firstFrame` of the run.
void WebSendSound(const int16_t* frames, int count, double firstFrame);
// Whether the program now waits for a keystroke with nothing typed.
void WebShowWaiting(int waiting);
// Virtual time at which the page asked the run to stop and hold its picture; < 0: never.
double WebHoldTime();
void WebHeld(double time);
void WebEnded(int code);
// Whether the page has asked, since the last run ended, for the intro to run again.
int WebRunAgain();
void WebShowError(const char* message);
// The BIOS tick count now on the page's own clock, the run's random seed.
uint32_t WebTicksSinceMidnight();

// For the page to read: the 80x25 text memory (character, attribute), at B800:0000.
const uint8_t* WebTextMemory();
}

// Key events from the page.
enum WebKeyKind { KeyMake = 0, KeyBreak = 1, KeyCtrlBreak = 2 };
