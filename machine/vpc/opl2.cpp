// The OPL2 at 388h/389h: an FM core (fm_core.h) rendered in virtual time, with
// the status register and its two timers.
#include "machine/vpc/opl2.h"

#include "machine/opl2_registers.h"
#include "machine/vpc/fm_core.h"

static bool Present;
static uint8_t Index;
static AudioSink Sink;
// Frames handed to the sink since the reset; frame n covers time n / OplSampleRate.
// This count is the chip's sample clock: the virtual clock moves it on, through
// Opl2RenderTo, before every event and every register write.
static int64_t RenderedFrames;

// The chip's two timers (registers 02h to 04h, machine/opl2_registers.h) are worked
// out here, at the port, not in the FM core: timer 1 counts every 4 samples (80 us),
// timer 2 every 16 (320 us). An OPL2 reads 06h in the status's low bits (an OPL3
// reads 00h there, which is how programs tell).
struct OplTimer {
    uint8_t preset;
    int samplesPerCount;
    bool running;
    bool masked;
    bool flagged;
    Nanoseconds nextOverflow;
    uint8_t flagBit;
    uint8_t maskBit;
    uint8_t startBit;
};

static OplTimer Timers[2];

static void ResetTimers()
{
    Timers[0] = OplTimer{0, 4, false, false, false, 0, StatusTimer1Bit, TimerMask1Bit, TimerStart1Bit};
    Timers[1] = OplTimer{0, 16, false, false, false, 0, StatusTimer2Bit, TimerMask2Bit, TimerStart2Bit};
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
    if (value & TimerIrqResetBit) {
        for (OplTimer& timer : Timers)
            timer.flagged = false;
        return;
    }
    for (OplTimer& timer : Timers) {
        timer.masked = value & timer.maskBit;
        bool start = value & timer.startBit;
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
    case Timer1Register: Timers[0].preset = value; break;
    case Timer2Register: Timers[1].preset = value; break;
    case TimerControlRegister: WriteTimerControl(value, VpcNow()); return;
    default: break;
    }
    FmCoreWrite(Index, value);
}

uint8_t Opl2ReadStatus()
{
    if (!Present)
        return 0xFF;
    uint8_t status = StatusOpl2Bits;
    for (OplTimer& timer : Timers) {
        CatchUpTimer(timer, VpcNow());
        if (timer.flagged)
            status |= StatusIrqBit | timer.flagBit;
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
