// The text console, written into text memory at B800h with the BIOS cursor.
// Ctrl-Break only sets a flag in its interrupt; the console acts on it at the next
// read or write, where it is safe to end the program.
#include "runtime/console.h"
#include "machine/machine.h"
#include "runtime/shutdown.h"

static uint8_t TextAttr = 0x07;
static FarPtr SavedBreakVector;
static volatile bool BreakPending;
static bool BreakHooked;

static void NoteBreak() { BreakPending = true; }

static void RestoreBreakVector()
{
    if (BreakHooked) {
        DosSetVector(0x1B, SavedBreakVector);
        BreakHooked = false;
    }
}

static uint16_t CellOffset(uint8_t column, uint8_t row) { return static_cast<uint16_t>((row * ScreenColumns + column) * 2); }

// Moves every row up by one and blanks the bottom row in the current colours.
static void ScrollUp()
{
    for (uint16_t offset = 0; offset < CellOffset(0, ScreenRows - 1); offset++)
        FarWrite(TextSegment, offset, FarRead(TextSegment, static_cast<uint16_t>(offset + ScreenColumns * 2)));
    for (uint8_t column = 0; column < ScreenColumns; column++) {
        FarWrite(TextSegment, CellOffset(column, ScreenRows - 1), ' ');
        FarWrite(TextSegment, CellOffset(column, ScreenRows - 1) + 1, TextAttr);
    }
}

static void NewLine()
{
    uint8_t row = BiosCursorRow();
    if (row + 1 >= ScreenRows)
        ScrollUp();
    else
        row++;
    BiosSetCursor(0, row);
}

static void PutCharacter(uint8_t character)
{
    uint8_t column = BiosCursorColumn(), row = BiosCursorRow();
    FarWrite(TextSegment, CellOffset(column, row), character);
    FarWrite(TextSegment, CellOffset(column, row) + 1, TextAttr);
    if (column + 1 >= ScreenColumns)
        NewLine();
    else
        BiosSetCursor(static_cast<uint8_t>(column + 1), row);
}

// A noted Ctrl-Break ends the program: the keys typed so far are dropped, "^C" ends
// the line, and everything hooked is given back.
static void CheckBreak()
{
    if (!BreakPending)
        return;
    BreakPending = false;
    while (BiosKeyAvailable())
        BiosReadKey();
    PutCharacter('^');
    PutCharacter('C');
    NewLine();
    EndProgram(255);
}

void ConsoleInit()
{
    uint8_t mode = BiosVideoMode();
    if (mode != 0x02 && mode != 0x03 && mode != 0x07)
        BiosSetVideoMode(0x03);
    TextAttr = FarRead(TextSegment, CellOffset(BiosCursorColumn(), BiosCursorRow()) + 1) & 0x7F;
    BreakPending = false;
    SavedBreakVector = DosGetVector(0x1B);
    DosSetVector(0x1B, InterruptEntry(0x1B, NoteBreak));
    BreakHooked = true;
    AddEndHook(ConsoleDone);
}

void ConsoleDone() { RestoreBreakVector(); }

void GotoXY(uint8_t column, uint8_t row) { BiosSetCursor(static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1)); }
uint8_t WhereX() { return static_cast<uint8_t>(BiosCursorColumn() + 1); }
uint8_t WhereY() { return static_cast<uint8_t>(BiosCursorRow() + 1); }
void TextColor(uint8_t color) { TextAttr = static_cast<uint8_t>((TextAttr & 0xF0) | (color & 0x0F)); }

void WriteChar(uint8_t character)
{
    CheckBreak();
    PutCharacter(character);
}

void WriteLineEnd()
{
    CheckBreak();
    NewLine();
}

uint16_t ReadKey()
{
    CheckBreak();
    uint16_t key = BiosReadKey();
    CheckBreak();
    return key;
}
