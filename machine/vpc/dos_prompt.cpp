// The DOS prompt, written into text memory as DOS's command interpreter would, grey
// on black, moving the BIOS cursor.
#include "machine/vpc/dos_prompt.h"
#include <string.h>
#include "machine/vpc/keyboard.h"

const char* const PromptPath = "C:\\DEMOS\\PEACH";
const uint8_t PromptAttribute = 0x07;

static void SetCursor(Memory& memory, int column, int row)
{
    memory.bytes[BdaCursor] = static_cast<uint8_t>(column);
    memory.bytes[BdaCursor + 1] = static_cast<uint8_t>(row);
}

static void PutCell(Memory& memory, int column, int row, char character)
{
    // Two bytes a cell, row after row: with 80 columns, column 5 of row 2 lies at TextAddress +
    // 330.
    uint32_t cell = TextAddress + (row * TextColumns + column) * 2;
    memory.bytes[cell] = static_cast<uint8_t>(character);
    memory.bytes[cell + 1] = PromptAttribute;
}

// Moves every row up and blanks the bottom one.
static void ScrollUp(Memory& memory)
{
    uint8_t* text = memory.bytes + TextAddress;
    // The source and destination overlap, so memmove rather than memcpy.
    memmove(text, text + TextColumns * 2, (TextRows - 1) * TextColumns * 2);
    for (int column = 0; column < TextColumns; column++)
        PutCell(memory, column, TextRows - 1, ' ');
}

static void Echo(Memory& memory, const char* text)
{
    for (; *text; text++) {
        int column = memory.bytes[BdaCursor], row = memory.bytes[BdaCursor + 1];
        // The cursor may rest at column TextColumns after the last cell of a row; the line breaks
        // only when the next character comes, and a newline moves the cursor without writing a
        // cell.
        if (*text == '\n' || column >= TextColumns) {
            column = 0;
            if (++row >= TextRows) {
                ScrollUp(memory);
                row = TextRows - 1;
            }
            SetCursor(memory, column, row);
            if (*text == '\n')
                continue;
        }
        PutCell(memory, column, row, *text);
        SetCursor(memory, column + 1, row);
    }
}

static void EchoPrompt(Memory& memory)
{
    Echo(memory, PromptPath);
    Echo(memory, ">");
}

void PromptDrawScreen(Memory& memory)
{
    SetCursor(memory, 0, 0);
    Echo(memory, "C:\\>CD ");
    // Skipping the first two characters drops the drive, so the line reads CD followed by the path
    // from its backslash.
    Echo(memory, PromptPath + 2);
    Echo(memory, "\n\n");
    EchoPrompt(memory);
    Echo(memory, "INTRO\n");
}

void PromptShowAfterProgram(Vga& vga, Memory& memory)
{
    if (vga.mode != TextMode)
        VgaSetMode(vga, memory, TextMode, true);
    Echo(memory, "\n");
    EchoPrompt(memory);
    while (KeyboardHasKey(memory)) {
        // The low byte is the ASCII code; keys whose code is below space, such as Enter or an
        // extended key's 0, are taken out but not echoed.
        char typed[2] = {static_cast<char>(KeyboardTakeKey(memory) & 0xFF), 0};
        if (typed[0] >= ' ')
            Echo(memory, typed);
    }
}
