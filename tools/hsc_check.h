// Checks an HSC-Tracker module from outside against the rules the player relies on.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// "1 byte", "1,587 bytes": a count with its unit, in thousands.
std::string CountOf(size_t count, const char* unit);

// Empty when the module may be played; otherwise one sentence naming the fault.
std::string CheckModule(const std::vector<uint8_t>& module);
