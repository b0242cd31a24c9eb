// The virtual keyboard: the controller's data port 60h with the last make or break
// code, and the BIOS keyboard buffer in the BIOS data area, filled as INT 09h does.
#pragma once
#include <stdint.h>
#include "machine/vpc/memory.h"

// Set-1 scan codes the BIOS treats on their own: modifiers store no keystroke.
enum : uint8_t {
    ScanCtrl = 0x1D,
    ScanLeftShift = 0x2A,
    ScanRightShift = 0x36,
    ScanAlt = 0x38,
    ScanBreak = 0x80, // or-ed into a make code: the key's release
};
// The key whose extended code E0 46 Ctrl+Break sends: port 60h shows 46h.
const uint8_t ScanBreakKey = 0x46;

struct Keyboard {
    uint8_t port60; // the last byte the keyboard sent
};

// Port 60h at 0, the BIOS buffer empty.
void KeyboardPowerOn(Keyboard& keyboard, Memory& memory);
// The keyboard sends `code` (a make or break code): port 60h holds it.
void KeyboardSend(Keyboard& keyboard, uint8_t code);
// A key pressed: its make code on port 60h and, unless it is a modifier, a keystroke
// (scan code high, ASCII low) at the end of the BIOS buffer; when the buffer is full,
// the BIOS drops the keystroke (and beeps).
void KeyboardPress(Keyboard& keyboard, Memory& memory, uint8_t scanCode, uint8_t ascii);
// Ctrl+Break's work in the BIOS: its buffer emptied, the break flag set.
void KeyboardBreak(Memory& memory);
// A keystroke at the end of the BIOS buffer, unless it is full.
void KeyboardStore(Memory& memory, uint16_t key);
bool KeyboardHasKey(const Memory& memory);
// The first keystroke of the BIOS buffer, taken out.
uint16_t KeyboardTakeKey(Memory& memory);
int KeyboardBufferedKeys(const Memory& memory);
