// Register writes to the OPL2, with the settling time the chip needs between them.
#include "music/chip.h"

#include "machine/machine.h"

// The YM3812 takes the next port write 3.3 us after an index and 23 us after data.
// A read of the status port takes about 1 us on the ISA bus whatever the CPU's
// speed, so the usual 6 and 35 reads wait long enough on any PC.
const uint8_t IndexSettleReads = 6;
const uint8_t DataSettleReads = 35;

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

void SilenceChip()
{
    for (uint8_t reg = 0x20; reg <= 0xDF; reg++)
        WriteChip(reg, 0);
}
