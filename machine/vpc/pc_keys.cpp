// The PC keyboard's keys: the main block, the function keys, the cursor block and
// the keypad keys the intro's people are likely to press. Ctrl and Alt type nothing:
// the BIOS stores no keystroke for a modifier.
#include "machine/vpc/pc_keys.h"
#include <string.h>

// Keeps one table of PC keys, each row giving its USB usage, its browser code name, its set-1 make
// code and the characters it types alone and with Shift. The two lookups walk the table and return
// the first match, and PcKeyTyped turns a found key and the held Shift and Ctrl into the byte to
// store. Keys that type nothing carry 0 in both character fields. Enter and NumpadEnter, the two
// Ctrls and the two Alts share a make code.
const PcKey PcKeys[] = {
    {41, "Escape", 0x01, 0x1B, 0x1B}, {30, "Digit1", 0x02, '1', '!'}, {31, "Digit2", 0x03, '2', '@'},
    {32, "Digit3", 0x04, '3', '#'}, {33, "Digit4", 0x05, '4', '$'}, {34, "Digit5", 0x06, '5', '%'},
    {35, "Digit6", 0x07, '6', '^'}, {36, "Digit7", 0x08, '7', '&'}, {37, "Digit8", 0x09, '8', '*'},
    {38, "Digit9", 0x0A, '9', '('}, {39, "Digit0", 0x0B, '0', ')'}, {45, "Minus", 0x0C, '-', '_'},
    {46, "Equal", 0x0D, '=', '+'}, {42, "Backspace", 0x0E, 0x08, 0x08}, {43, "Tab", 0x0F, 0x09, 0},
    {20, "KeyQ", 0x10, 'q', 'Q'}, {26, "KeyW", 0x11, 'w', 'W'}, {8, "KeyE", 0x12, 'e', 'E'},
    {21, "KeyR", 0x13, 'r', 'R'}, {23, "KeyT", 0x14, 't', 'T'}, {28, "KeyY", 0x15, 'y', 'Y'},
    {24, "KeyU", 0x16, 'u', 'U'}, {12, "KeyI", 0x17, 'i', 'I'}, {18, "KeyO", 0x18, 'o', 'O'},
    {19, "KeyP", 0x19, 'p', 'P'}, {47, "BracketLeft", 0x1A, '[', '{'}, {48, "BracketRight", 0x1B, ']', '}'},
    {40, "Enter", 0x1C, '\r', '\r'}, {88, "NumpadEnter", 0x1C, '\r', '\r'},
    {224, "ControlLeft", 0x1D, 0, 0}, {228, "ControlRight", 0x1D, 0, 0},
    {4, "KeyA", 0x1E, 'a', 'A'}, {22, "KeyS", 0x1F, 's', 'S'}, {7, "KeyD", 0x20, 'd', 'D'},
    {9, "KeyF", 0x21, 'f', 'F'}, {10, "KeyG", 0x22, 'g', 'G'}, {11, "KeyH", 0x23, 'h', 'H'},
    {13, "KeyJ", 0x24, 'j', 'J'}, {14, "KeyK", 0x25, 'k', 'K'}, {15, "KeyL", 0x26, 'l', 'L'},
    {51, "Semicolon", 0x27, ';', ':'}, {52, "Quote", 0x28, '\'', '"'}, {53, "Backquote", 0x29, '`', '~'},
    {225, "ShiftLeft", 0x2A, 0, 0}, {49, "Backslash", 0x2B, '\\', '|'},
    {29, "KeyZ", 0x2C, 'z', 'Z'}, {27, "KeyX", 0x2D, 'x', 'X'}, {6, "KeyC", 0x2E, 'c', 'C'},
    {25, "KeyV", 0x2F, 'v', 'V'}, {5, "KeyB", 0x30, 'b', 'B'}, {17, "KeyN", 0x31, 'n', 'N'},
    {16, "KeyM", 0x32, 'm', 'M'}, {54, "Comma", 0x33, ',', '<'}, {55, "Period", 0x34, '.', '>'},
    {56, "Slash", 0x35, '/', '?'}, {229, "ShiftRight", 0x36, 0, 0}, {85, "NumpadMultiply", 0x37, '*', '*'},
    {226, "AltLeft", 0x38, 0, 0}, {230, "AltRight", 0x38, 0, 0}, {44, "Space", 0x39, ' ', ' '},
    {57, "CapsLock", 0x3A, 0, 0},
    {58, "F1", 0x3B, 0, 0}, {59, "F2", 0x3C, 0, 0}, {60, "F3", 0x3D, 0, 0}, {61, "F4", 0x3E, 0, 0},
    {62, "F5", 0x3F, 0, 0}, {63, "F6", 0x40, 0, 0}, {64, "F7", 0x41, 0, 0}, {65, "F8", 0x42, 0, 0},
    {66, "F9", 0x43, 0, 0}, {67, "F10", 0x44, 0, 0},
    {74, "Home", 0x47, 0, 0}, {82, "ArrowUp", 0x48, 0, 0}, {75, "PageUp", 0x49, 0, 0},
    {80, "ArrowLeft", 0x4B, 0, 0}, {79, "ArrowRight", 0x4D, 0, 0}, {77, "End", 0x4F, 0, 0},
    {81, "ArrowDown", 0x50, 0, 0}, {78, "PageDown", 0x51, 0, 0}, {73, "Insert", 0x52, 0, 0},
    {76, "Delete", 0x53, 0, 0},
};
// The count is taken here, where the array's size is known; users of the header see an array of
// unknown size and need it.
const int PcKeyCount = sizeof PcKeys / sizeof PcKeys[0];

const PcKey* PcKeyByUsage(int usage)
{
    // A usage the table lacks gives null, which callers must check before using the key.
    for (const PcKey& key : PcKeys)
        if (key.usage == usage)
            return &key;
    return nullptr;
}

const PcKey* PcKeyByCode(const char* code)
{
    // strcmp needs an exact, case-sensitive match of a terminated string: "KeyA" finds the A key,
    // "a" finds nothing.
    for (const PcKey& key : PcKeys)
        if (strcmp(key.code, code) == 0)
            return &key;
    return nullptr;
}

uint8_t PcKeyTyped(const PcKey& key, bool shift, bool ctrl)
{
    // Shift picks the second character: KeyA gives 'A' instead of 'a', and Shift+Tab gives 0,
    // since Tab's shifted field is 0.
    char typed = shift ? key.shifted : key.ascii;
    // Only lowercase letters become control codes: Ctrl+C gives 'c' - 'a' + 1 = 03h. With Shift
    // held too, the character is already 'C', so it passes through unchanged.
    if (ctrl && typed >= 'a' && typed <= 'z')
        typed = static_cast<char>(typed - 'a' + 1);
    return static_cast<uint8_t>(typed);
}
