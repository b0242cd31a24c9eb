// The frame loop of the graphics stage: ten ribbons of dots on sums of sine waves,
// passing behind the logo, with the scroller and colour pulse after each retrace.
#pragma once
#include <stdint.h>
#include "machine/keyboard_registers.h"

const uint16_t RibbonCount = 10;
const uint16_t RibbonPoints = 76;
const uint16_t WipeFrames = 45;

// Table steps per ribbon point of each wave term, and the four phases (0..199).
struct RibbonStrides {
    uint8_t StrideXA, StrideXB, StrideYA, StrideYB;
};
struct RibbonPhases {
    uint16_t PhaseXA, PhaseXB, PhaseYA, PhaseYB;
};

// The keyboard port's byte when the effect began; any other byte ends the loop.
extern uint8_t StartScanCode;

// Runs frames until the keyboard port changes, then wipes the dots in 45 frames.
void RunEffect(uint8_t strideXA, uint8_t strideXB, uint8_t strideYA, uint8_t strideYB);

// A non-zero logo pixel at (x, y), inside the box x 61..242, y 41..124.
bool CoveredByLogo(uint16_t x, uint16_t y);

// Point k of ribbon j at the given phases.
uint16_t RibbonX(const RibbonStrides& strides, const RibbonPhases& phases, uint16_t j, uint16_t k);
uint16_t RibbonY(const RibbonStrides& strides, const RibbonPhases& phases, uint16_t j, uint16_t k);
uint8_t RibbonColor(uint16_t j);

// The phases on entry, and their advance after every frame.
RibbonPhases StartPhases();
void AdvancePhases(RibbonPhases& phases);
// The ribbons' dots at the entry phases, ready for the first frame.
void StartRibbons(const RibbonStrides& strides);
// One frame's dots: the bytes of ten passes, each erasing ribbon 0's points and
// drawing ribbon j's.
void DrawRibbons();
// Erases ribbon 0's points only, as each frame of the wipe does.
void EraseRibbons();
// Moves the dots one frame on.
void AdvanceRibbons();
