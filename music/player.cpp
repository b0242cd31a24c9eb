// The HSC-Tracker player: order list, patterns, notes, effects and the fade, one
// step per BIOS user timer tick. The tick runs inside the timer interrupt on DOS,
// so it uses integers only, a few bytes of stack and nothing but port writes.
#include "music/music.h"

#include "machine/machine.h"
#include "machine/opl2_registers.h"
#include "music/chip.h"

const uint8_t UserTickVector = 0x1C;
const uint8_t StartSpeed = 2;
const uint8_t FadeSteps = 63;
const uint8_t MaxAttenuation = AttenuationBits;
static_assert(ChannelCount == OplChannelCount, "a module's channel plays on the chip's channel of its number");

// F-numbers of the twelve semitones of a block; a note byte n plays k = n - 2 at
// block k / 12 and entry k mod 12.
static const uint16_t NoteFNumber[12] = {363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647, 686};

// Instrument record bytes.
enum : uint8_t {
    RecordCharacter = 0,
    RecordLevel = 2,
    RecordAttackDecay = 4,
    RecordSustainRelease = 6,
    RecordFeedback = 8,
    RecordWaveform = 9,
    RecordDetune = 11,
};

struct Channel {
    uint16_t fNumber;   // 10 bits, without the detune
    uint8_t block;
    bool keyOn;
    uint8_t level[2];   // level bytes of operators 1 and 2 before the fade
    bool additive;      // connection bit 1: both operators are heard
    uint8_t detune;     // added to the F-number's low byte when it is written
};

static const uint8_t* Module;
static bool Playing;
static FarPtr SavedTickVector;
static Channel Channels[ChannelCount];
static uint8_t OrderPosition;
static uint8_t Row;
static uint8_t Speed;
static uint8_t RowTicksLeft;
// Set by MusicFade outside the interrupt, read by the tick.
static volatile bool FadeRequested;
// Fade steps taken, and the step the chip's levels show: a step reaches the chip
// at the tick after it is taken.
static uint8_t FadeTaken;
static uint8_t FadeHeard;
#if !defined(INTRO_DOS)
static MusicPlace Heard; // its tick is worked out when asked for
#endif

// FadedLevel - the level byte with the heard fade: a carrier's attenuation moves
// from its own value towards the maximum in equal steps of about 0.75 dB, so
// every instrument falls smoothly and all reach silence together.
static uint8_t FadedLevel(uint8_t level, bool carrier)
{
    if (!carrier)
        return level;
    uint16_t attenuation = level & AttenuationBits;
    attenuation += ((MaxAttenuation - attenuation) * FadeHeard + FadeSteps / 2) / FadeSteps;
    return static_cast<uint8_t>((level & KeyScaleLevelBits) | attenuation);
}

static void WriteLevels(uint8_t channel)
{
    const Channel& state = Channels[channel];
    uint8_t op = OperatorOffset[channel];
    WriteChip(LevelRegisters + op, FadedLevel(state.level[0], state.additive));
    WriteChip(LevelRegisters + SecondOperator + op, FadedLevel(state.level[1], true));
}

static void WriteKeyBlock(uint8_t channel)
{
    const Channel& state = Channels[channel];
    WriteChip(KeyBlockRegisters + channel, KeyBlockValue(state.keyOn, state.block, state.fNumber));
}

static void WriteFNumberLow(uint8_t channel)
{
    const Channel& state = Channels[channel];
    WriteChip(FNumberLowRegisters + channel, static_cast<uint8_t>(state.fNumber + state.detune));
}

static void LoadInstrument(uint8_t channel, uint8_t number)
{
    const uint8_t* record = Module + number * InstrumentRecordSize;
    Channel& state = Channels[channel];
    uint8_t op = OperatorOffset[channel];
    state.level[0] = record[RecordLevel];
    state.level[1] = record[RecordLevel + 1];
    state.additive = record[RecordFeedback] & ConnectionBit;
    state.detune = record[RecordDetune] >> 4;
    for (uint8_t i = 0; i < 2; i++) {
        uint8_t target = static_cast<uint8_t>(op + i * SecondOperator);
        WriteChip(CharacterRegisters + target, record[RecordCharacter + i]);
        WriteChip(AttackDecayRegisters + target, record[RecordAttackDecay + i]);
        WriteChip(SustainReleaseRegisters + target, record[RecordSustainRelease + i]);
        WriteChip(WaveformRegisters + target, record[RecordWaveform + i]);
    }
    WriteLevels(channel);
    WriteChip(FeedbackRegisters + channel, record[RecordFeedback]);
}

// StrikeNote - note k: the sounding note is keyed off first, so that even the same
// pitch starts again.
static void StrikeNote(uint8_t channel, uint8_t k)
{
    Channel& state = Channels[channel];
    if (state.keyOn) {
        state.keyOn = false;
        WriteKeyBlock(channel);
    }
    state.fNumber = NoteFNumber[k % 12];
    state.block = k / 12;
    state.keyOn = true;
    WriteFNumberLow(channel);
    WriteKeyBlock(channel);
}

static void ReleaseNote(uint8_t channel)
{
    Channels[channel].keyOn = false;
    WriteKeyBlock(channel);
}

// SlideFNumber - moves the low byte of the F-number, wrapping within it; the
// high bits and the block stay.
static void SlideFNumber(uint8_t channel, int8_t delta)
{
    Channel& state = Channels[channel];
    state.fNumber = static_cast<uint16_t>((state.fNumber & 0x300) | ((state.fNumber + delta) & 0xFF));
    WriteFNumberLow(channel);
}

// ApplyEffect - runs one effect byte; true when it breaks the pattern. Commands
// and values with no meaning do nothing.
static bool ApplyEffect(uint8_t channel, uint8_t effect)
{
    Channel& state = Channels[channel];
    uint8_t x = effect & 0x0F;
    switch (effect >> 4) {
    case 0x0: return x == 1;
    case 0x1: SlideFNumber(channel, static_cast<int8_t>(x + 1)); break;
    case 0x2: SlideFNumber(channel, static_cast<int8_t>(-(x + 1))); break;
    case 0xA: state.level[0] = 4 * x; WriteLevels(channel); break;
    case 0xB: state.level[1] = 4 * x; WriteLevels(channel); break;
    case 0xC:
        state.level[0] = 4 * x;
        if (state.additive)
            state.level[1] = 4 * x;
        WriteLevels(channel);
        break;
    case 0xF: Speed = x + 1; break;
    default: break;
    }
    return false;
}

// PlayCell - one channel's cell of the row; true when it breaks the pattern. A
// cell whose note byte means nothing is skipped whole.
static bool PlayCell(uint8_t channel, uint8_t note, uint8_t effect)
{
    if (note == InstrumentChange) {
        LoadInstrument(channel, effect & 0x7F);
        return false;
    }
    if (note == KeyOffNote)
        ReleaseNote(channel);
    else if (note >= FirstNote && note <= LastNote)
        StrikeNote(channel, note - FirstNote);
    else if (note != 0)
        return false;
    return ApplyEffect(channel, effect);
}

// MoveToNextPosition - row 0 of the next order position, following a jump byte
// there: FFh and 80h + n for n >= 49 lead to position 0, other jumps to n. The
// order list ends before position 51, and a jump lands on a pattern; a module
// that breaks either goes back to position 0.
static void MoveToNextPosition()
{
    const uint8_t* order = Module + OrderListOffset;
    OrderPosition++;
    if (OrderPosition >= OrderListLength)
        OrderPosition = 0;
    uint8_t entry = order[OrderPosition];
    if (entry & OrderJump) {
        uint8_t target = entry - OrderJump;
        OrderPosition = target <= 48 ? target : 0;
        if (order[OrderPosition] & OrderJump)
            OrderPosition = 0;
    }
    Row = 0;
}

static void PlayRow()
{
    uint8_t pattern = Module[OrderListOffset + OrderPosition] & 0x7F;
    const uint8_t* cells = Module + PatternsOffset + uint32_t(pattern) * PatternSize + Row * RowSize;
#if !defined(INTRO_DOS)
    Heard = MusicPlace{true, OrderPosition, pattern, Row, 0};
#endif
    bool patternBreak = false;
    for (uint8_t channel = 0; channel < ChannelCount; channel++)
        if (PlayCell(channel, cells[2 * channel], cells[2 * channel + 1]))
            patternBreak = true;
    if (patternBreak || Row == PatternRows - 1)
        MoveToNextPosition();
    else
        Row++;
}

// MusicTick - the user timer tick: first the fade step taken at the last tick
// reaches the chip, then a row is read every `Speed` ticks, then the next fade
// step is taken.
static void MusicTick()
{
    if (FadeHeard != FadeTaken) {
        FadeHeard = FadeTaken;
        for (uint8_t channel = 0; channel < ChannelCount; channel++)
            WriteLevels(channel);
    }
    if (RowTicksLeft == 0) {
        PlayRow();
        RowTicksLeft = Speed;
    }
    RowTicksLeft--;
    if (FadeRequested && FadeTaken < FadeSteps)
        FadeTaken++;
}

void MusicStart(const uint8_t* module)
{
    MusicStop();
    SilenceChip();
    WriteChip(TestRegister, WaveformSelectEnableBit);
    WriteChip(NoteSelectRegister, NoteSelectBit);
    WriteChip(RhythmRegister, 0x00);
    Module = module;
#if !defined(INTRO_DOS)
    Heard = MusicPlace{false, 0, 0, 0, 0};
#endif
    FadeRequested = false;
    FadeTaken = 0;
    FadeHeard = 0;
    for (uint8_t channel = 0; channel < ChannelCount; channel++) {
        Channels[channel].fNumber = 0;
        Channels[channel].block = 0;
        Channels[channel].keyOn = false;
        LoadInstrument(channel, channel);
    }
    OrderPosition = 0;
    Row = 0;
    Speed = StartSpeed;
    RowTicksLeft = 0;
    // Last, so that the first tick finds a complete state.
    SavedTickVector = DosGetVector(UserTickVector);
    DosSetVector(UserTickVector, InterruptEntry(UserTickVector, MusicTick));
    Playing = true;
}

void MusicFade() { FadeRequested = true; }

void MusicStop()
{
    if (!Playing)
        return;
    // First, so that no tick runs after the chip is cleared.
    DosSetVector(UserTickVector, SavedTickVector);
    SilenceChip();
    Playing = false;
}

uint8_t MusicOrderPosition() { return OrderPosition; }
uint8_t MusicRow() { return Row; }

#if !defined(INTRO_DOS)
// A row is played at the tick that finds RowTicksLeft at 0, which then counts down
// from Speed - 1.
MusicPlace MusicHeard()
{
    MusicPlace place = Heard;
    place.playing = Playing && Heard.playing;
    place.tick = static_cast<uint8_t>(Speed - 1 - RowTicksLeft);
    return place;
}
#endif
