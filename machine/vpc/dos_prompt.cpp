// The DOS prompt, written into text memory as DOS's command interpreter would, grey
// on black, moving the BIOS cursor.
#include "machine/vpc/dos_prompt.h"
#include <string.h>
#include "machine/vpc/keyboard.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/vga.h"

const char* const PromptPath = "C:\\DEMOS\\PEACH";
const uint8_t PromptAttribute = 0x07;

static void SetCursor(int column, int row)
{
    VpcMemory()[BdaCursor] = static_cast<uint8_t>(column);
    VpcMemory()[BdaCursor + 1] = static_cast<uint8_t>(row);
}

static void PutCell(int column, int row, char character)
{
    uint32_t cell = TextAddress + (row * TextColumns + column) * 2;
    VpcMemory()[cell] = static_cast<uint8_t>(character);
    VpcMemory()[cell + 1] = PromptAttribute;
}

// Moves every row up and blanks the bottom one.
static void ScrollUp()
{
    uint8_t* text = VpcMemory() + TextAddress;
    memmove(text, text + TextColumns * 2, (TextRows - 1) * TextColumns * 2);
    for (int column = 0; column < TextColumns; column++)
        PutCell(column, TextRows - 1, ' ');
}

static void Echo(const char* text)
{
    for (; *text; text++) {
        int column = VpcCursorColumn(), row = VpcCursorRow();
        if (*text == '\n' || column >= TextColumns) {
            column = 0;
            if (++row >= TextRows) {
                ScrollUp();
                row = TextRows - 1;
            }
            SetCursor(column, row);
            if (*text == '\n')
                continue;
        }
        PutCell(column, row, *text);
        SetCursor(column + 1, row);
    }
}

static void EchoPrompt()
{
    Echo(PromptPath);
    Echo(">");
}

void DrawPromptScreen()
{
    SetCursor(0, 0);
    Echo("C:\\>CD ");
    Echo(PromptPath + 2);
    Echo("\n\n");
    EchoPrompt();
    Echo("INTRO\n");
}

void ShowPromptAfterProgram()
{
    if (VpcVideoMode() != TextMode)
        VgaSetMode(TextMode, true);
    Echo("\n");
    EchoPrompt();
    while (KeyboardHasKey()) {
        char typed[2] = {static_cast<char>(KeyboardTakeKey() & 0xFF), 0};
        if (typed[0] >= ' ')
            Echo(typed);
    }
}
