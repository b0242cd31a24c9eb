// The virtual PC's OPL2 at ports 388h/389h: the one narrow door between the
// machine and the FM chip emulator. The chip is rendered in virtual time: before
// every register write the audio is brought up to the write's moment.
#pragma once
#include <stdint.h>
#include "machine/vpc/clock.h"
#include "machine/vpc/fm_core.h"

// Sample rate of the rendered audio (the chip's own rate: 14.318 MHz / 288).
const int OplSampleRate = 49716;

// A consumer of rendered audio: interleaved stereo 16-bit frames at OplSampleRate.
typedef void (*AudioSink)(const int16_t* frames, int count);

// One of the chip's two timers (registers 02h to 04h, machine/opl2_registers.h),
// worked out here, at the port, not in the FM core.
struct OplTimer {
    uint8_t preset;
    int samplesPerCount; // timer 1 counts every 4 samples (80 us), timer 2 every 16 (320 us)
    bool running;
    bool masked;
    bool flagged;
    Nanoseconds nextOverflow;
    uint8_t flagBit;
    uint8_t maskBit;
    uint8_t startBit;
};

struct Opl2 {
    bool present;  // false: 388h/389h go nowhere, reads give FFh
    uint8_t index; // the register that port 389h writes
    // Frames rendered since power-on; frame n covers time n / OplSampleRate. This
    // count is the chip's sample clock: the machine moves it on, through
    // Opl2RenderTo, before every event and every register write.
    int64_t renderedFrames;
    // Every register as last written through the data port (the chip keeps them in
    // its core, which shows none): what a viewer of the chip reads.
    uint8_t registers[256];
    OplTimer timers[2];
    FmChip chip;
    AudioSink sink = nullptr; // where the rendered frames go (null: nowhere)
};

// The chip powered up with `core` (or none there).
void Opl2PowerOn(Opl2& opl2, bool present, const FmCore& core);
void Opl2WriteIndex(Opl2& opl2, uint8_t value);                  // port 388h
void Opl2WriteData(Opl2& opl2, uint8_t value, Nanoseconds now);  // port 389h
uint8_t Opl2ReadStatus(Opl2& opl2, Nanoseconds now);             // port 388h; FFh without a chip
// Renders the chip's output up to `time` and hands it to the sink.
void Opl2RenderTo(Opl2& opl2, Nanoseconds time);
