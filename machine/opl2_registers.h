// The OPL2 (Yamaha YM3812) as a program sees it: two ports and the register map,
// from the YM3812 data sheet. The music player, its chip writes, the fuzzing
// machine and the virtual PC's chip all name the chip's registers from here.
#pragma once
#include <stdint.h>

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------

// A write to the index port picks a register, a write to the data port sets it;
// a read of the index port gives the status.
const uint16_t OplIndexPort = 0x388;
const uint16_t OplDataPort = 0x389;

// ---------------------------------------------------------------------------
// Register map: bit 7 on the left, x the bits of the field named on the line
// ---------------------------------------------------------------------------
//
// Chip-wide
//   01h  --x----- waveform select enable: without it every operator is a sine
//   02h  xxxxxxxx timer 1 preset: overflows after (256 - preset) x 80 us
//   03h  xxxxxxxx timer 2 preset: overflows after (256 - preset) x 320 us
//   04h  x------- IRQ reset: clears the status flags, the other bits ignored
//        -x------ mask timer 1
//        --x----- mask timer 2
//        ------x- start timer 2
//        -------x start timer 1
//   08h  x------- composite sine mode
//        -x------ note select: which F-number bit splits the keyboard
//   BDh  x------- tremolo depth
//        -x------ vibrato depth
//        --x----- rhythm mode
//        ---xxxxx bass drum, snare drum, tom-tom, top cymbal, hi-hat key on
//
// Per operator, at group base + operator offset (00h-05h, 08h-0Dh, 10h-15h)
//   20h  x------- tremolo
//        -x------ vibrato
//        --x----- sustained: the envelope holds at the sustain level
//        ---x---- key scale rate
//        ----xxxx frequency multiplier
//   40h  xx------ key scale level
//        --xxxxxx attenuation, 0.75 dB a step: 3Fh is the quietest
//   60h  xxxx---- attack rate
//        ----xxxx decay rate
//   80h  xxxx---- sustain level
//        ----xxxx release rate: 0Fh is the fastest
//   E0h  ------xx waveform
//
// Per channel, at group base + channel (0-8)
//   A0h  xxxxxxxx F-number bits 7-0
//   B0h  --x----- key on
//        ---xxx-- block (octave)
//        ------xx F-number bits 9-8
//   C0h  ----xxx- feedback of operator 1 into itself
//        -------x connection: 1 adds both operators, 0 lets 1 modulate 2
//
// Status (a read of 388h)
//        x------- IRQ: a flag below is set
//        -x------ timer 1 overflowed
//        --x----- timer 2 overflowed
//        -----xx- set on an OPL2 (an OPL3 reads 0 there)

// Registers of their own, and the base of each group (plural).
enum : uint8_t {
    TestRegister = 0x01,
    Timer1Register = 0x02,
    Timer2Register = 0x03,
    TimerControlRegister = 0x04,
    NoteSelectRegister = 0x08,
    CharacterRegisters = 0x20,
    LevelRegisters = 0x40,
    AttackDecayRegisters = 0x60,
    SustainReleaseRegisters = 0x80,
    FNumberLowRegisters = 0xA0,
    KeyBlockRegisters = 0xB0,
    RhythmRegister = 0xBD,
    FeedbackRegisters = 0xC0,
    WaveformRegisters = 0xE0,
};

// Fields, each named after the register it lives in.
const uint8_t WaveformSelectEnableBit = 0x20;  // 01h
const uint8_t TimerIrqResetBit = 0x80;         // 04h
const uint8_t TimerMask1Bit = 0x40;            // 04h
const uint8_t TimerMask2Bit = 0x20;            // 04h
const uint8_t TimerStart2Bit = 0x02;           // 04h
const uint8_t TimerStart1Bit = 0x01;           // 04h
const uint8_t NoteSelectBit = 0x40;            // 08h
const uint8_t KeyScaleLevelBits = 0xC0;        // 40h
const uint8_t AttenuationBits = 0x3F;          // 40h
const uint8_t ReleaseRateBits = 0x0F;          // 80h
const uint8_t KeyOnBit = 0x20;                 // B0h
const uint8_t BlockShift = 2;                  // B0h, 3 bits
const uint8_t ConnectionBit = 0x01;            // C0h
const uint8_t StatusIrqBit = 0x80;
const uint8_t StatusTimer1Bit = 0x40;
const uint8_t StatusTimer2Bit = 0x20;
const uint8_t StatusOpl2Bits = 0x06;

// B0h of a channel: key on, block, F-number bits 9-8 (of a 10-bit F-number).
inline uint8_t KeyBlockValue(bool keyOn, uint8_t block, uint16_t fNumber)
{
    return static_cast<uint8_t>((keyOn ? KeyOnBit : 0) | (block << BlockShift) | (fNumber >> 8));
}

// ---------------------------------------------------------------------------
// Channels and operators
// ---------------------------------------------------------------------------

const uint8_t OplChannelCount = 9;
const uint8_t LastChannel = OplChannelCount - 1;
// The highest operator offset: an operator group spans base + 00h to base + 15h.
const uint8_t LastOperatorOffset = 0x15;
// Operator 1 of each channel; operator 2 is SecondOperator above it.
inline constexpr uint8_t OperatorOffset[OplChannelCount] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
const uint8_t SecondOperator = 3;

// OplRegisterExists - whether the YM3812 has register `reg`: the chip-wide ones,
// the operator groups at offsets 00h-05h, 08h-0Dh and 10h-15h, the channel
// groups at 0-8.
inline bool OplRegisterExists(uint8_t reg)
{
    if (reg == TestRegister || reg == Timer1Register || reg == Timer2Register || reg == TimerControlRegister ||
        reg == NoteSelectRegister || reg == RhythmRegister)
        return true;
    uint8_t group = reg & 0xE0, offset = reg & 0x1F;
    bool operatorGroup = group == CharacterRegisters || group == LevelRegisters || group == AttackDecayRegisters ||
                         group == SustainReleaseRegisters || group == WaveformRegisters;
    if (operatorGroup)
        return offset <= LastOperatorOffset && (offset & 7) <= 5;
    return (reg >= FNumberLowRegisters && reg <= FNumberLowRegisters + LastChannel) ||
           (reg >= KeyBlockRegisters && reg <= KeyBlockRegisters + LastChannel) ||
           (reg >= FeedbackRegisters && reg <= FeedbackRegisters + LastChannel);
}
