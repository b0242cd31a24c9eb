// The numbers a command line gives: plain decimal, with no signs, exponents,
// hexadecimal or blanks. The intro's program, the page's address and hscplay read
// their numbers here, so one rule holds for all of them.
#pragma once
#include <stdint.h>
#include "machine/vpc/clock.h"

// Parses a whole number in plain decimal digits, at most `limit`; false for anything
// else (signs, blanks, an empty text).
bool ParseWhole(const char* text, uint64_t limit, uint64_t& value);
// The latest virtual time a key, a shot or the like may be given for: an hour.
const int MostSeconds = 3600;
// Parses a virtual time in seconds, plain decimal digits with an optional fraction
// ("0.6", "12"); false for anything else (signs, exponents, hexadecimal, blanks) and
// for a time past MostSeconds.
bool ParseSeconds(const char* text, Nanoseconds& time);
// The same for a time that ends at the first `end` rather than at the text's end: the
// "5" of "5:enter".
bool ParseSecondsBefore(const char* text, char end, Nanoseconds& time);
// The rule ParseSeconds holds to, as a refusal states it.
extern const char* const SecondsRule;
