// The PC keyboard's keys, once for every front end: where a key sits (its USB usage,
// which SDL's scancodes are, and the name the browser's KeyboardEvent.code gives
// it), the set-1 code it sends the PC and the characters it types on a US layout.
#pragma once
#include <stdint.h>

struct PcKey {
    uint16_t usage;   // USB HID usage on the keyboard page: SDL_Scancode
    const char* code; // KeyboardEvent.code
    uint8_t scan;     // set-1 make code (an extended key's last byte)
    char ascii;       // typed alone; 0 for none
    char shifted;     // typed with Shift
};

extern const PcKey PcKeys[];
extern const int PcKeyCount;

// The key at that usage, or of that code name; null when the PC has none there.
const PcKey* PcKeyByUsage(int usage);
const PcKey* PcKeyByCode(const char* code);
// The character `key` types with Shift and Ctrl as held (Ctrl with a letter types its
// control code, Ctrl+A 01h); 0 for none.
uint8_t PcKeyTyped(const PcKey& key, bool shift, bool ctrl);
