// The virtual PC's OPL2 at ports 388h/389h: the one narrow door between the
// machine and the FM chip emulator. The chip is rendered in virtual time: before
// every register write the audio is brought up to the write's moment.
#pragma once
#include <stdint.h>
#include "machine/vpc/clock.h"

// Sample rate of the rendered audio (the chip's own rate: 14.318 MHz / 288).
const int OplSampleRate = 49716;

// The chip powered up (or none there), its rendering tied to the virtual clock.
void Opl2Reset(bool present);
void Opl2WriteIndex(uint8_t value);   // port 388h
void Opl2WriteData(uint8_t value);    // port 389h
uint8_t Opl2ReadStatus();             // port 388h; FFh without a chip
// Renders the chip's output up to `time` and hands it to the audio sinks.
void Opl2RenderTo(Nanoseconds time);

// A consumer of rendered audio: interleaved stereo 16-bit frames at OplSampleRate.
typedef void (*AudioSink)(const int16_t* frames, int count);
void Opl2SetSink(AudioSink sink);
