// The OPL2 at 388h/389h: an FM core (fm_core.h) rendered in virtual time, with
// the status register and its two timers.
#include "machine/vpc/opl2.h"

#include "machine/opl2_registers.h"
#include "machine/vpc/fm_core.h"

// An OPL2 reads 06h in the status's low bits (an OPL3 reads 00h there, which is how
// programs tell).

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

static void WriteTimerControl(OplTimer (&timers)[2], uint8_t value, Nanoseconds now)
{
    for (OplTimer& timer : timers)
        CatchUpTimer(timer, now);
    if (value & TimerIrqResetBit) {
        for (OplTimer& timer : timers)
            timer.flagged = false;
        return;
    }
    for (OplTimer& timer : timers) {
        timer.masked = value & timer.maskBit;
        bool start = value & timer.startBit;
        // A timer loads its preset when started; a running one keeps counting.
        if (start && !timer.running)
            timer.nextOverflow = now + TimerPeriod(timer);
        timer.running = start;
    }
}

void Opl2PowerOn(Opl2& opl2, bool present, const FmCore& core)
{
    opl2.present = present;
    opl2.index = 0;
    opl2.renderedFrames = 0;
    for (uint8_t& value : opl2.registers)
        value = 0;
    opl2.timers[0] = OplTimer{0, 4, false, false, false, 0, StatusTimer1Bit, TimerMask1Bit, TimerStart1Bit};
    opl2.timers[1] = OplTimer{0, 16, false, false, false, 0, StatusTimer2Bit, TimerMask2Bit, TimerStart2Bit};
    opl2.chip.core = &core;
    core.reset(opl2.chip.state);
}

void Opl2WriteIndex(Opl2& opl2, uint8_t value)
{
    if (opl2.present)
        opl2.index = value;
}

void Opl2WriteData(Opl2& opl2, uint8_t value, Nanoseconds now)
{
    if (!opl2.present)
        return;
    opl2.registers[opl2.index] = value;
    switch (opl2.index) {
    case Timer1Register: opl2.timers[0].preset = value; break;
    case Timer2Register: opl2.timers[1].preset = value; break;
    case TimerControlRegister: WriteTimerControl(opl2.timers, value, now); return;
    default: break;
    }
    opl2.chip.core->write(opl2.chip.state, opl2.index, value);
}

uint8_t Opl2ReadStatus(Opl2& opl2, Nanoseconds now)
{
    if (!opl2.present)
        return 0xFF;
    uint8_t status = StatusOpl2Bits;
    for (OplTimer& timer : opl2.timers) {
        CatchUpTimer(timer, now);
        if (timer.flagged)
            status |= StatusIrqBit | timer.flagBit;
    }
    return status;
}

void Opl2RenderTo(Opl2& opl2, Nanoseconds time)
{
    int64_t target = time * OplSampleRate / NsPerSecond;
    // Scratch for one block, filled afresh at every call.
    static int16_t frames[2 * 1024];
    while (opl2.renderedFrames < target) {
        int count = static_cast<int>(target - opl2.renderedFrames < 1024 ? target - opl2.renderedFrames : 1024);
        if (opl2.present)
            opl2.chip.core->generate(opl2.chip.state, frames, count);
        else
            for (int i = 0; i < 2 * count; i++)
                frames[i] = 0;
        opl2.renderedFrames += count;
        if (opl2.sink)
            opl2.sink(frames, count);
    }
}
