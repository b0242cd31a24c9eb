// The chip's channels from its registers (machine/opl2_registers.h).
#include "inspector/chip_view.h"
#include "machine/opl2_registers.h"
#include "music/music.h"

// A pitch's note, in integers so that every build names it alike. The chip sounds
// F-number x 49,716 / 2^(20 - block) Hz, so v = F-number << block is proportional to
// the frequency. Doubled until it lies in [2^17, 2^18), v falls between the midpoints
// of MIDI notes 115 to 127: 440 x 2^((n + 0.5 - 69) / 12) Hz, as v rounded up.
static const uint32_t NoteBounds[12] = {136160, 144256, 152834, 161922, 171551, 181751,
                                        192559, 204009, 216140, 228992, 242609, 257035};
const int LowestBoundNote = 115;

int NoteOf(uint8_t block, uint16_t fNumber)
{
    uint32_t v = uint32_t(fNumber) << block;
    if (v == 0)
        return -1;
    int octaves = 0;
    while (v < (1u << 17)) {
        v <<= 1;
        octaves++;
    }
    int note = LowestBoundNote;
    for (uint32_t bound : NoteBounds)
        note += v >= bound;
    return note - 12 * octaves;
}

void NoteName(int note, char* name)
{
    static const char Letters[] = "CCDDEFFGGAAB";
    static const char Sharps[] = " # #  # # # ";
    if (note < LowestNamedNote || note > 127) {
        name[0] = name[1] = name[2] = '-';
        name[3] = 0;
        return;
    }
    int step = note % 12;
    int i = 0;
    name[i++] = Letters[step];
    if (Sharps[step] == '#')
        name[i++] = '#';
    name[i++] = static_cast<char>('0' + note / 12 - 1);
    if (i < 3)
        name[i++] = ' ';
    name[i] = 0;
}

// The instrument record's bytes (music/player.cpp's layout) that a channel's
// registers hold unchanged: character, attack and decay, sustain and release,
// waveform of each operator, then feedback and connection.
// A record of zeros is an empty slot of the module, not an instrument.
static bool HoldsInstrument(const uint8_t* registers, int channel, const uint8_t* record)
{
    bool empty = true;
    for (int i = 0; i < InstrumentRecordSize; i++)
        empty = empty && record[i] == 0;
    if (empty)
        return false;
    uint8_t op = OperatorOffset[channel];
    static const uint8_t Groups[] = {CharacterRegisters, AttackDecayRegisters, SustainReleaseRegisters,
                                     WaveformRegisters};
    static const uint8_t Offsets[] = {0, 4, 6, 9};
    for (int g = 0; g < 4; g++)
        for (int i = 0; i < 2; i++)
            if (registers[Groups[g] + op + i * SecondOperator] != record[Offsets[g] + i])
                return false;
    return registers[FeedbackRegisters + channel] == record[8];
}

ChannelView ViewChannel(const uint8_t* registers, int channel, const uint8_t* module)
{
    ChannelView view;
    uint8_t keyBlock = registers[KeyBlockRegisters + channel];
    view.fNumber = static_cast<uint16_t>((keyBlock & 0x03) << 8 | registers[FNumberLowRegisters + channel]);
    view.block = (keyBlock >> BlockShift) & 0x07;
    view.keyOn = keyBlock & KeyOnBit;
    uint8_t op = OperatorOffset[channel];
    view.attenuation[0] = registers[LevelRegisters + op] & AttenuationBits;
    view.attenuation[1] = registers[LevelRegisters + op + SecondOperator] & AttenuationBits;
    view.note = NoteOf(view.block, view.fNumber);
    view.instrument = -1;
    for (int number = 0; module && number < 128 && view.instrument < 0; number++)
        if (HoldsInstrument(registers, channel, module + number * InstrumentRecordSize))
            view.instrument = number;
    return view;
}
