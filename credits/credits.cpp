// The credits typer. Every pause is a BIOS wait and every draw comes from the
// runtime's generator, so a scripted generator replays a run exactly.
#include "credits/credits.h"
#include "runtime/console.h"
#include "runtime/random.h"
#include "video/vga.h"

// Box-drawing ends of the line: single and double horizontal line.
const uint8_t SingleLine = 0xC4;
const uint8_t DoubleLine = 0xCD;

// Reads "─═ Coded By Tandorak GFX By JEM OF [GLoW] ═─". Blanks are black, except the
// one before "[GLoW]".
const CreditsEntry CreditsText[CreditsLength] = {
    {SingleLine, 15}, {DoubleLine, 15}, {' ', 0},
    {'C', 8}, {'o', 7}, {'d', 15}, {'e', 7}, {'d', 8}, {' ', 0},
    {'B', 7}, {'y', 8}, {' ', 0},
    {'T', 8}, {'a', 8}, {'n', 8}, {'d', 8}, {'o', 8}, {'r', 8}, {'a', 8}, {'k', 8}, {' ', 0},
    {'G', 8}, {'F', 7}, {'X', 15}, {' ', 0},
    {'B', 7}, {'y', 8}, {' ', 0},
    {'J', 15}, {'E', 15}, {'M', 15}, {' ', 0},
    {'O', 7}, {'F', 8}, {' ', 15},
    {'[', 15}, {'G', 13}, {'L', 13}, {'o', 5}, {'W', 13}, {']', 15}, {' ', 0},
    {DoubleLine, 15}, {SingleLine, 15},
};

const uint8_t NoTypo = 255; // TypoCountdown while nothing is pending
// The first three passes of every cell; the fourth is the cell's own colour.
const uint8_t RampColors[3] = {8, 7, 15};
const uint16_t RampStepMs = 20;
const uint16_t EntryPauseMs = 20;
const uint16_t TypoPauseMs = 20;
const uint16_t InlineBackStepMs = 60;
const uint16_t FinalBackStepMs = 40;
const uint16_t RetypePauseMs = 20;
const uint16_t ForwardStepMs = 60;

// The console tracks the row: the typer asks it every time, so the line lands on
// whatever row the cursor is on.
static void MoveToColumn(uint8_t column)
{
    GotoXY(column, WhereY());
}

// At most one typo is pending at a time; its countdown counts the entries still to be
// typed after it. Blanks are entries like any other, so a typo may land on one.
void TypeCredits()
{
    // TypeCell - one character lighting up dark grey, light grey, white, then its own
    // colour; the cursor is left one column to its right.
    auto TypeCell = [](uint8_t column, uint8_t character, uint8_t color) {
        for (uint8_t pass = 0; pass <= 3; pass++) {
            MoveToColumn(column);
            TextColor(pass < 3 ? RampColors[pass] : color);
            WriteChar(character);
            DelayMs(RampStepMs);
        }
    };

    uint8_t column = CreditsFirstColumn;
    uint8_t TypoCountdown = NoTypo;
    uint8_t TypoColumn = 0;
    uint8_t TypoEntry = 0;

    // CorrectTypo - walk back to the typo, retype the right character, walk forward
    // to where typing left off; the walk back is quicker at the end of the line.
    auto CorrectTypo = [&](uint16_t backStepMs) {
        for (uint8_t step = column - 1; step >= TypoColumn; step--) {
            MoveToColumn(step);
            DelayMs(backStepMs);
        }
        const CreditsEntry& right = CreditsText[TypoEntry - 1];
        TypeCell(TypoColumn, right.character, right.color);
        DelayMs(RetypePauseMs);
        for (uint8_t step = TypoColumn + 1; step <= column; step++) {
            MoveToColumn(step);
            DelayMs(ForwardStepMs);
        }
        TypoEntry = 0;
        TypoColumn = 0;
        TypoCountdown = NoTypo;
    };

    for (uint8_t entry = 1; entry <= CreditsLength; entry++) {
        if (TypoCountdown == 0)
            CorrectTypo(InlineBackStepMs);
        uint16_t chance = Random(100);
        if (TypoCountdown == NoTypo && chance <= 9) {
            DelayMs(TypoPauseMs);
            uint8_t letter = static_cast<uint8_t>('a' + Random(26));
            uint8_t color = Random(2) == 0 ? 7 : 8;
            TypeCell(column, letter, color);
            TypoColumn = column;
            TypoCountdown = chance <= 4 ? 2 : static_cast<uint8_t>(2 + Random(9));
            TypoEntry = entry;
        } else {
            const CreditsEntry& own = CreditsText[entry - 1];
            TypeCell(column, own.character, own.color);
        }
        column++;
        if (TypoCountdown != NoTypo)
            TypoCountdown--;
        DelayMs(EntryPauseMs);
    }
    if (TypoCountdown != NoTypo)
        CorrectTypo(FinalBackStepMs);
    WriteLineEnd();
}
