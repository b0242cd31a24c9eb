// Register writes to the OPL2 FM chip at ports 388h (index, status) and 389h (data).
#pragma once
#include <stdint.h>

const uint16_t OplIndexPort = 0x388;
const uint16_t OplDataPort = 0x389;

// Writes one chip register, each port write followed by the chip's settling time.
void WriteChip(uint8_t reg, uint8_t value);
// Writes 0 to every register from 20h to DFh: all nine channels keyed off.
void SilenceChip();
