// Register writes to the OPL2 FM chip at ports 388h (index, status) and 389h (data).
#pragma once
#include <stdint.h>

// Writes one chip register, each port write followed by the chip's settling time.
void WriteChip(uint8_t reg, uint8_t value);
// Silences the chip: all nine channels keyed off and every operator at its
// quietest with the fastest release; the other registers from 20h to DFh are 0.
void SilenceChip();
