// The credits typer: the closing line typed on the text screen like a person at a
// keyboard, each character ramping up to its colour, with random self-corrected typos.
#pragma once
#include <stdint.h>

const uint8_t CreditsLength = 44;
const uint8_t CreditsFirstColumn = 19; // entry k goes to column 18 + k, centred

struct CreditsEntry {
    uint8_t character; // code page 437
    uint8_t color;     // final text colour, 0..15
};

// The line, entries 1..44 stored from index 0.
extern const CreditsEntry CreditsText[CreditsLength];

// Types the whole line on the cursor's row, corrects a pending typo, ends the line.
void TypeCredits();
