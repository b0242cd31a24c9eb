// The keyboard on the virtual PC.
#include "machine/vpc/keyboard.h"
#include "machine/vpc/interrupts.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/trace.h"

static uint8_t Port60;

uint8_t VpcPort60() { return Port60; }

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
    SetMemoryWord(BdaKeyHead, BdaKeyBufferStart - 0x400);
    SetMemoryWord(BdaKeyTail, BdaKeyBufferStart - 0x400);
}

bool KeyboardHasKey() { return MemoryWord(BdaKeyHead) != MemoryWord(BdaKeyTail); }

uint16_t KeyboardTakeKey()
{
    uint16_t head = MemoryWord(BdaKeyHead);
    uint16_t key = MemoryWord(0x400 + head);
    SetMemoryWord(BdaKeyHead, NextSlot(head));
    return key;
}

int VpcBufferedKeys()
{
    int count = 0;
    for (uint16_t slot = MemoryWord(BdaKeyHead); slot != MemoryWord(BdaKeyTail); slot = NextSlot(slot))
        count++;
    return count;
}

static void StoreKey(uint16_t key)
{
    uint16_t tail = MemoryWord(BdaKeyTail);
    uint16_t next = NextSlot(tail);
    if (next == MemoryWord(BdaKeyHead))
        return; // full: the BIOS beeps and drops the key
    SetMemoryWord(0x400 + tail, key);
    SetMemoryWord(BdaKeyTail, next);
}

static void Send(uint8_t code)
{
    Port60 = code;
    TraceEmit(TraceKind::Key, code & ScanBreak ? 0 : 1, code);
}

void VpcKeyDown(uint8_t scanCode, uint8_t ascii)
{
    Send(scanCode);
    bool modifier = scanCode == ScanCtrl || scanCode == ScanLeftShift || scanCode == ScanRightShift || scanCode == ScanAlt;
    if (!modifier)
        StoreKey(static_cast<uint16_t>(scanCode << 8 | ascii));
}

void VpcKeyUp(uint8_t scanCode) { Send(scanCode | ScanBreak); }

// The keyboard sends Ctrl, then E0 46 E0 C6 (port 60h keeps the last byte of each).
void VpcCtrlBreak()
{
    const uint8_t BreakScan = 0x46;
    Send(ScanCtrl);
    Send(BreakScan);
    Send(BreakScan | ScanBreak);
    SetMemoryWord(BdaKeyHead, MemoryWord(BdaKeyTail));
    VpcMemory()[BdaBreakFlag] |= 0x80;
    VpcRaiseInterrupt(0x1B);
    StoreKey(0x0000);
    Send(ScanCtrl | ScanBreak);
}
