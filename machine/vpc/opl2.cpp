// The OPL2 at 388h/389h: an FM core (fm_core.h) rendered in virtual time, with
// the status register and its two timers.
#include "machine/vpc/opl2.h"

#include "machine/vpc/fm_core.h"

static bool Present;
static uint8_t Index;
static AudioSink Sink;
// Frames handed to the sink since the reset; frame n covers time n / OplSampleRate.
// This count is the chip's sample clock: the virtual clock moves it on, through
// Opl2RenderTo, before every event and every register write.
static int64_t RenderedFrames;

// Timer registers, from the YM3812 data sheet:
//   02h  timer 1 preset: overflows after (256 - value) x 80 us (4 samples)
//   03h  timer 2 preset: overflows after (256 - value) x 320 us (16 samples)
//   04h  bit 7 IRQ reset (clears the flags; the other bits are then ignored)
//        bit 6 mask timer 1, bit 5 mask timer 2, bit 1 start timer 2, bit 0 start timer 1
// Status (388h read): bit 7 IRQ, bit 6 timer 1 flag, bit 5 timer 2 flag; an OPL2
// reads 06h in its low bits (an OPL3 reads 00h there, which is how programs tell).
struct OplTimer {
    uint8_t preset;
    int samplesPerCount;
    bool running;
    bool masked;
    bool flagged;
    Nanoseconds nextOverflow;
    uint8_t flagBit;
};

static OplTimer Timers[2];
const uint8_t OplStatusLowBits = 0x06;
const uint8_t IrqBit = 0x80;

static void ResetTimers()
{
    Timers[0] = OplTimer{0, 4, false, false, false, 0, 0x40};
    Timers[1] = OplTimer{0, 16, false, false, false, 0, 0x20};
}

// TimerPeriod - time from the start (or an overflow) to the next overflow: the
// counter reloads its preset at each overflow and counts on.
static Nanoseconds TimerPeriod(const OplTimer& timer)
{
    return (256 - timer.preset) * timer.samplesPerCount * NsPerSecond / OplSampleRate;
}

// CatchUpTimer - passes the overflows up to `now`; an unmasked one raises the flag.
static void CatchUpTimer(OplTimer& timer, Nanoseconds now)
{
    if (!timer.running || now < timer.nextOverflow)
        return;
    Nanoseconds period = TimerPeriod(timer);
    timer.nextOverflow += ((now - timer.nextOverflow) / period + 1) * period;
    if (!timer.masked)
        timer.flagged = true;
}

static void WriteTimerControl(uint8_t value, Nanoseconds now)
{
    for (OplTimer& timer : Timers)
        CatchUpTimer(timer, now);
    if (value & IrqBit) {
        for (OplTimer& timer : Timers)
            timer.flagged = false;
        return;
    }
    for (int t = 0; t < 2; t++) {
        OplTimer& timer = Timers[t];
        timer.masked = value & (t == 0 ? 0x40 : 0x20);
        bool start = value & (t == 0 ? 0x01 : 0x02);
        // A timer loads its preset when started; a running one keeps counting.
        if (start && !timer.running)
            timer.nextOverflow = now + TimerPeriod(timer);
        timer.running = start;
    }
}

void Opl2Reset(bool present)
{
    Present = present;
    Index = 0;
    RenderedFrames = 0;
    ResetTimers();
    FmCoreReset();
    ClockOnCatchUp(Opl2RenderTo);
}

void Opl2WriteIndex(uint8_t value)
{
    if (Present)
        Index = value;
}

void Opl2WriteData(uint8_t value)
{
    if (!Present)
        return;
    switch (Index) {
    case 0x02: Timers[0].preset = value; break;
    case 0x03: Timers[1].preset = value; break;
    case 0x04: WriteTimerControl(value, VpcNow()); return;
    default: break;
    }
    FmCoreWrite(Index, value);
}

uint8_t Opl2ReadStatus()
{
    if (!Present)
        return 0xFF;
    uint8_t status = OplStatusLowBits;
    for (OplTimer& timer : Timers) {
        CatchUpTimer(timer, VpcNow());
        if (timer.flagged)
            status |= IrqBit | timer.flagBit;
    }
    return status;
}

void Opl2RenderTo(Nanoseconds time)
{
    int64_t target = time * OplSampleRate / NsPerSecond;
    static int16_t frames[2 * 1024];
    while (RenderedFrames < target) {
        int count = static_cast<int>(target - RenderedFrames < 1024 ? target - RenderedFrames : 1024);
        if (Present)
            FmCoreGenerate(frames, count);
        else
            for (int i = 0; i < 2 * count; i++)
                frames[i] = 0;
        RenderedFrames += count;
        if (Sink)
            Sink(frames, count);
    }
}

void Opl2SetSink(AudioSink sink) { Sink = sink; }
