// The OPL2's nine channels as the inspector shows them, read from the chip's
// registers: the note (from block and F-number), key-on, the two operators' levels
// and the song's instrument whose settings the channel holds.
#pragma once
#include <stdint.h>

struct ChannelView {
    uint16_t fNumber; // 10 bits
    uint8_t block;
    bool keyOn;
    uint8_t attenuation[2]; // operators 1 and 2: 0 the loudest, 63 the quietest
    int note;               // MIDI number, 60 the middle C; -1 without a pitch
    int instrument;         // the song's instrument record the channel holds; -1 none
};

// The nearest equal-tempered note (A4 at 440 Hz) to the pitch of `block` and
// `fNumber` at the chip's 49,716 Hz: a MIDI number, or -1 for F-number 0.
int NoteOf(uint8_t block, uint16_t fNumber);
// "C#4" for 61: three characters and a zero; "---" for -1 and for notes below C0
// (16 Hz, below hearing) or above MIDI's G9.
const int LowestNamedNote = 12;
void NoteName(int note, char* name);
// Channel `channel` (0-8) of the chip whose registers are `registers`. Its instrument
// is the first record of `module` (an HSC module) whose sound settings the channel's
// registers hold; the levels are left out, as the song's effects and fade change them.
ChannelView ViewChannel(const uint8_t* registers, int channel, const uint8_t* module);
