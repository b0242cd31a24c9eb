// The music player: plays an HSC-Tracker module on the OPL2 from the BIOS user
// timer tick (INT 1Ch), behind everything else the program does.
#pragma once
#include <stdint.h>

// Module layout: 128 instrument records of 12 bytes, an order list of 51 positions,
// then patterns of 64 rows x 9 channels x 2 bytes, back to back.
const uint16_t InstrumentRecordSize = 12;
const uint16_t OrderListOffset = 0x600;
const uint8_t OrderListLength = 51;
const uint16_t PatternsOffset = 0x633;
const uint16_t PatternSize = 1152;
const uint8_t PatternRows = 64;
const uint8_t RowSize = 18;
const uint8_t ChannelCount = 9;

// Note bytes and order bytes with a meaning of their own.
enum : uint8_t {
    FirstNote = 0x02,
    LastNote = 0x61,
    KeyOffNote = 0x7F,
    InstrumentChange = 0x80,
    OrderJump = 0x80,
    OrderLoop = 0xFF,
};

// Stops a song that plays, silences the chip, starts `module` from order position 0
// and hooks the tick; the module stays in place, unchanged, until MusicStop.
void MusicStart(const uint8_t* module);
// Asks for a fade over the next 63 ticks and returns at once.
void MusicFade();
// Gives the user timer tick back, then silences the chip; nothing if no song plays.
void MusicStop();

// Where the song is: the order position and row of the next row to play.
uint8_t MusicOrderPosition();
uint8_t MusicRow();

#if !defined(INTRO_DOS)
// Where the song is heard, for a viewer of the run on the host: the order position,
// pattern and row the player played last, and the tick of that row (0 for the tick
// that played it). The DOS build keeps none of it.
struct MusicPlace {
    bool playing;
    uint8_t orderPosition, pattern, row, tick;
};
MusicPlace MusicHeard();
#endif
