// The virtual keyboard: the controller's data port 60h with the last make or break
// code, and the BIOS keyboard buffer in the BIOS data area, filled as INT 09h does.
#pragma once
#include <stdint.h>

// Set-1 scan codes the BIOS treats on their own: modifiers store no keystroke.
enum : uint8_t {
    ScanCtrl = 0x1D,
    ScanLeftShift = 0x2A,
    ScanRightShift = 0x36,
    ScanAlt = 0x38,
    ScanBreak = 0x80, // or-ed into a make code: the key's release
};

void KeyboardReset();
// A key pressed: its make code on port 60h and, unless it is a modifier, a keystroke
// (scan code high, ASCII low) at the end of the BIOS buffer.
void VpcKeyDown(uint8_t scanCode, uint8_t ascii);
void VpcKeyUp(uint8_t scanCode);
// Ctrl+Break: the BIOS empties its buffer, sets the break flag, calls INT 1Bh and
// stores a zero word.
void VpcCtrlBreak();
uint8_t VpcPort60();
int VpcBufferedKeys();
bool KeyboardHasKey();
// The first keystroke of the BIOS buffer, taken out.
uint16_t KeyboardTakeKey();
