// The effect's speed on DOS: EFFECT.COM in DOSBox, and its last picture against the
// host build's.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// EFFECT.COM in DOSBox at a fixed `cycles`: frames per second of emulated time,
// and whether its last picture is the host build's at the same frame.
struct DosSpeed {
    double fps = 0;
    bool sameAsHost = false;
    std::string failure;  // empty when the run gave a result
};
DosSpeed MeasureDosSpeed(int cycles);

// The host build's picture when frame `frames` of the effect waits for its
// retrace, drawn with the 8x8 `font` (2,048 bytes).
std::vector<uint8_t> HostPicture(uint32_t frames, const std::vector<uint8_t>& font);
