// The values a run is given (a seed, a scripted key, a time), read by one rule and
// refused in one wording in every front end: the native program's command line
// (--key 5:enter) and the web page's address (key=5:enter) hand them here as given.
// Plain C strings: the page's program has no room for a string class's code.
#pragma once
#include <stdint.h>
#include "session/key_script.h"

// How a front end writes an option with its value.
enum class OptionSpelling {
    CommandLine, // --key 5
    Address,     // key=5
};

// A refusal in one line: the option, the value given and the rule it breaks, as
// "--key '.5': RULE" or "The address gives key=.5: RULE". A value too long for it
// is cut short.
struct Refusal {
    char text[512];
};

// Puts into `refusal` the refusal of `value` given to the option `name`, for `rule`.
void RefuseOption(OptionSpelling spelling, const char* name, const char* value, const char* rule,
                  Refusal& refusal);

// Each reads an option's value as given; on a refusal, false with its sentence.
// A seed: a whole number from 0 to 4,294,967,295.
bool ReadSeedOption(OptionSpelling spelling, const char* value, uint32_t& seed, Refusal& refusal);
// A scripted key: "SECONDS[:KEY]", space when KEY is left out.
bool ReadKeyOption(OptionSpelling spelling, const char* value, TimedKey& key, Refusal& refusal);
// A virtual time alone, in seconds, for the option `name`.
bool ReadTimeOption(OptionSpelling spelling, const char* name, const char* value, Nanoseconds& time,
                    Refusal& refusal);
