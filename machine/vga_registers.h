// The VGA as programs see it: its ports, the status bits they poll and where its
// memory lies. Shared by the intro's primitives and the virtual PC's VGA.
#pragma once
#include <stdint.h>

// The DAC: a write index, a read index and one data port that takes or gives red,
// green and blue in turn (6 bits each), moving to the next entry after blue.
// Input status register 1: bit 3 is set during vertical retrace, bit 0 whenever the
// display is blanked.
enum : uint16_t {
    DacReadIndexPort = 0x3C7,
    DacWriteIndexPort = 0x3C8,
    DacDataPort = 0x3C9,
    InputStatusPort = 0x3DA,
};
const uint8_t VerticalRetraceBit = 0x08;
const uint8_t DisplayBlankedBit = 0x01;

// Mode 13h's 320x200 frame buffer, one byte a pixel, and the colour text mode's
// cells, character then attribute.
const uint16_t FrameBufferSegment = 0xA000;
const uint16_t TextSegment = 0xB800;

// The BIOS modes the intro uses.
const uint8_t GraphicsMode = 0x13;
const uint8_t TextMode = 0x03;
