// The wave scroller beneath the logo and the colour pulse that changes its
// message: 23 characters of the ROM font bouncing along BounceTable in colour 201.
#pragma once
#include <stdint.h>

const uint8_t MessageCount = 3;
const uint8_t MessageLength = 23;
const uint16_t CycleFrames = 324;  // frames per message
const uint16_t FadeInEnd = 144;    // last frame of a cycle that steps the colour up
const uint16_t FadeOutStart = 260; // first frame that steps it down

// Length-prefixed strings in code page 437.
extern const uint8_t Messages[MessageCount][1 + MessageLength];

// The message shown, 1..3.
extern uint8_t MessageIndex;
// The frame within the current message's cycle: 1..324 during a frame.
extern uint16_t FrameCount;
// A copy of the message shown, length-prefixed.
extern uint8_t CurrentMessage[256];
// Grows by one per frame; held modulo 255, the period of the bounce.
extern int16_t ScrollPhase;
extern bool FadingIn;
extern bool FadingOut;

// The scroller's colour in LogoPalette back to its full colour, before the palette is shown.
void ResetScrollerColor();
// Message 1 in full colour, frame 0, phase 0, no fade.
void ResetScroller();
// Erases last frame's cells, draws the message at the current bounce, advances the phase.
void UpdateScroller();
// One step of the colour pulse of index 201, and the message switch at the end of a cycle.
void UpdateColorPulse();
// Screen column of cell l (1-based) and the bounce index of cell l at `phase`.
uint16_t CellX(uint16_t l);
uint8_t BounceIndex(int16_t phase, uint16_t l);
