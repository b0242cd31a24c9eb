// A WAV file of the rendered audio: 16-bit stereo at the OPL2's rate.
#pragma once
#include <stdint.h>
#include <string>

// Starts the file; false with errno set when it cannot be made.
bool WavOpen(const std::string& path);
void WavWrite(const int16_t* frames, int count);
// Fills in the sizes in the header and puts the file in place; false if it could not
// be completed, with one sentence naming it and the reason in `problem`.
bool WavClose(std::string& problem);
