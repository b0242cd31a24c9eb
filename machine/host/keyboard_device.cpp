// The virtual keyboard: the controller's data port 60h with the last make or break
// code, and the BIOS keyboard buffer in the BIOS data area, filled as INT 09h does.
#include <string.h>
#include "machine/host/trace.h"
#include "machine/host/vpc_devices.h"

static uint8_t Port60;
static int PendingPresses; // scheduled presses still to come

uint8_t VpcPort60() { return Port60; }
bool VpcKeyPending() { return PendingPresses > 0; }

static uint16_t Word(uint32_t address)
{
    return static_cast<uint16_t>(VpcMemory()[address] | VpcMemory()[address + 1] << 8);
}
static void SetWord(uint32_t address, uint16_t value)
{
    VpcMemory()[address] = value & 0xFF;
    VpcMemory()[address + 1] = value >> 8;
}

// Head and tail are offsets from 0400h into the 16-word ring at 041Eh; one slot
// stays free, so the buffer holds at most 15 keystrokes, as the PC BIOS's does.
static uint16_t NextSlot(uint16_t slot)
{
    slot += 2;
    return slot >= BdaKeyBufferEnd - 0x400 ? BdaKeyBufferStart - 0x400 : slot;
}

void KeyboardReset()
{
    Port60 = 0;
    PendingPresses = 0;
    SetWord(BdaKeyHead, BdaKeyBufferStart - 0x400);
    SetWord(BdaKeyTail, BdaKeyBufferStart - 0x400);
}

bool KeyboardHasKey() { return Word(BdaKeyHead) != Word(BdaKeyTail); }

uint16_t KeyboardTakeKey()
{
    uint16_t head = Word(BdaKeyHead);
    uint16_t key = Word(0x400 + head);
    SetWord(BdaKeyHead, NextSlot(head));
    return key;
}

void KeyboardFlush() { SetWord(BdaKeyHead, Word(BdaKeyTail)); }

int VpcBufferedKeys()
{
    int count = 0;
    for (uint16_t slot = Word(BdaKeyHead); slot != Word(BdaKeyTail); slot = NextSlot(slot))
        count++;
    return count;
}

static void StoreKey(uint16_t key)
{
    uint16_t tail = Word(BdaKeyTail);
    uint16_t next = NextSlot(tail);
    if (next == Word(BdaKeyHead))
        return; // full: the BIOS beeps and drops the key
    SetWord(0x400 + tail, key);
    SetWord(BdaKeyTail, next);
}

static void Send(uint8_t code)
{
    Port60 = code;
    TraceEmit(TraceKind::Key, code & 0x80 ? 0 : 1, code);
}

void VpcKeyDown(uint8_t scanCode, uint8_t ascii)
{
    Send(scanCode);
    bool modifier = scanCode == 0x1D || scanCode == 0x2A || scanCode == 0x36 || scanCode == 0x38;
    if (!modifier) // Ctrl, Shift and Alt alone store nothing
        StoreKey(static_cast<uint16_t>(scanCode << 8 | ascii));
}

void VpcKeyUp(uint8_t scanCode) { Send(scanCode | 0x80); }

// Ctrl+Break: the keyboard sends E0 46 E0 C6; the BIOS empties its buffer, sets the
// break flag, calls INT 1Bh and stores a zero word.
void VpcCtrlBreak()
{
    Send(0x1D);
    Send(0x46);
    Send(0xC6);
    KeyboardFlush();
    VpcMemory()[BdaBreakFlag] |= 0x80;
    VpcRaiseInterrupt(0x1B);
    StoreKey(0x0000);
    Send(0x9D);
}

struct KeyCodes {
    uint8_t scan;
    uint8_t ascii;
};

static KeyCodes CodesOf(const KeyStroke& stroke)
{
    static const uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    switch (stroke.key) {
    case Key::Space: return {0x39, ' '};
    case Key::Enter: return {0x1C, '\r'};
    case Key::Escape: return {0x01, 0x1B};
    case Key::Shift: return {0x2A, 0};
    case Key::Letter: return {LetterScan[stroke.letter - 'a'], static_cast<uint8_t>(stroke.letter)};
    default: return {0, 0};
    }
}

bool ParseKeyName(const char* name, KeyStroke& stroke)
{
    static const struct {
        const char* name;
        Key key;
    } Names[] = {{"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape},
                 {"shift", Key::Shift}, {"ctrl-break", Key::CtrlBreak}};
    for (auto& entry : Names)
        if (strcmp(name, entry.name) == 0) {
            stroke = {entry.key, 0};
            return true;
        }
    if (name[0] >= 'a' && name[0] <= 'z' && name[1] == 0) {
        stroke = {Key::Letter, name[0]};
        return true;
    }
    return false;
}

static const Nanoseconds HoldTime = 50 * NsPerMs;

void VpcTypeKey(const KeyStroke& stroke)
{
    if (stroke.key == Key::CtrlBreak) {
        VpcCtrlBreak();
        return;
    }
    KeyCodes codes = CodesOf(stroke);
    VpcKeyDown(codes.scan, codes.ascii);
    VpcAt(VpcNow() + HoldTime, [codes] { VpcKeyUp(codes.scan); });
}

void VpcScheduleKey(Nanoseconds time, const KeyStroke& stroke)
{
    PendingPresses++;
    VpcAt(time, [stroke] {
        PendingPresses--;
        VpcTypeKey(stroke);
    });
}
