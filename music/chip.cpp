// Register writes to the OPL2, with the settling time the chip needs between them.
#include "music/chip.h"

#include "machine/machine.h"
#include "machine/opl2_registers.h"

// The YM3812 takes the next port write 3.3 us after an index and 23 us after data.
// A read of the status port takes about 1 us on the ISA bus whatever the CPU's
// speed, so the usual 6 and 35 reads wait long enough on any PC.
const uint8_t IndexSettleReads = 6;
const uint8_t DataSettleReads = 35;

// What the silence writes to the groups it treats on their own: key scale level
// 0 at the greatest attenuation, sustain level 0 with the fastest release.
const uint8_t QuietestLevel = AttenuationBits;
const uint8_t FastestRelease = ReleaseRateBits;

static uint8_t LastOperator(uint8_t base) { return base + LastOperatorOffset; }

static bool InOperatorGroup(uint8_t reg, uint8_t base) { return reg >= base && reg <= LastOperator(base); }
static bool InChannelGroup(uint8_t reg, uint8_t base) { return reg >= base && reg <= base + LastChannel; }

static void SettleChip(uint8_t reads)
{
    for (uint8_t i = 0; i < reads; i++)
        PortIn(OplIndexPort);
}

void WriteChip(uint8_t reg, uint8_t value)
{
    PortOut(OplIndexPort, reg);
    SettleChip(IndexSettleReads);
    PortOut(OplDataPort, value);
    SettleChip(DataSettleReads);
}

// SilenceChip - the obvious way, every register from 20h to DFh := 0 in order,
// would set each operator to full level while its note still sounds (a burst of
// noise) and leave the release rate at 0, so that a released note never fades and
// the output sticks at a constant offset. So the operators are turned down first,
// given the fastest release and keyed off; then every other register from 20h to
// DFh is cleared, which stops every channel's frequency.
void SilenceChip()
{
    for (uint8_t reg = LevelRegisters; reg <= LastOperator(LevelRegisters); reg++)
        WriteChip(reg, QuietestLevel);
    for (uint8_t reg = SustainReleaseRegisters; reg <= LastOperator(SustainReleaseRegisters); reg++)
        WriteChip(reg, FastestRelease);
    for (uint8_t reg = KeyBlockRegisters; reg <= KeyBlockRegisters + LastChannel; reg++)
        WriteChip(reg, 0);
    for (uint8_t reg = 0x20; reg <= 0xDF; reg++)
        if (!InOperatorGroup(reg, LevelRegisters) && !InOperatorGroup(reg, SustainReleaseRegisters) &&
            !InChannelGroup(reg, KeyBlockRegisters))
            WriteChip(reg, 0);
}
