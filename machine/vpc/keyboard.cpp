// The keyboard on the virtual PC.
#include "machine/vpc/keyboard.h"

// Head and tail are offsets from 0400h into the 16-word ring at 041Eh; one slot
// stays free, so the buffer holds at most 15 keystrokes, as the PC BIOS's does.
static uint16_t NextSlot(uint16_t slot)
{
    slot += 2;
    return slot >= BdaKeyBufferEnd - 0x400 ? BdaKeyBufferStart - 0x400 : slot;
}

void KeyboardPowerOn(Keyboard& keyboard, Memory& memory)
{
    keyboard.port60 = 0;
    MemorySetWord(memory, BdaKeyHead, BdaKeyBufferStart - 0x400);
    MemorySetWord(memory, BdaKeyTail, BdaKeyBufferStart - 0x400);
}

void KeyboardSend(Keyboard& keyboard, uint8_t code) { keyboard.port60 = code; }

bool KeyboardHasKey(const Memory& memory) { return MemoryWord(memory, BdaKeyHead) != MemoryWord(memory, BdaKeyTail); }

uint16_t KeyboardTakeKey(Memory& memory)
{
    uint16_t head = MemoryWord(memory, BdaKeyHead);
    uint16_t key = MemoryWord(memory, 0x400 + head);
    MemorySetWord(memory, BdaKeyHead, NextSlot(head));
    return key;
}

int KeyboardBufferedKeys(const Memory& memory)
{
    int count = 0;
    for (uint16_t slot = MemoryWord(memory, BdaKeyHead); slot != MemoryWord(memory, BdaKeyTail); slot = NextSlot(slot))
        count++;
    return count;
}

void KeyboardStore(Memory& memory, uint16_t key)
{
    uint16_t tail = MemoryWord(memory, BdaKeyTail);
    uint16_t next = NextSlot(tail);
    if (next == MemoryWord(memory, BdaKeyHead))
        return; // full: the BIOS beeps and drops the key
    MemorySetWord(memory, 0x400 + tail, key);
    MemorySetWord(memory, BdaKeyTail, next);
}

void KeyboardPress(Keyboard& keyboard, Memory& memory, uint8_t scanCode, uint8_t ascii)
{
    KeyboardSend(keyboard, scanCode);
    bool modifier = scanCode == ScanCtrl || scanCode == ScanLeftShift || scanCode == ScanRightShift || scanCode == ScanAlt;
    if (!modifier)
        KeyboardStore(memory, static_cast<uint16_t>(scanCode << 8 | ascii));
}

void KeyboardBreak(Memory& memory)
{
    MemorySetWord(memory, BdaKeyHead, MemoryWord(memory, BdaKeyTail));
    memory.bytes[BdaBreakFlag] |= 0x80;
}
