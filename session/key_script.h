// Keys typed at given virtual times, as a typist would: each pressed, then released
// 50 ms later. A headless run's keyboard, and a page's address keys.
#pragma once
#include <stdint.h>
#include "machine/vpc/clock.h"

enum class Key { Space, Enter, Escape, Shift, CtrlBreak, Letter };
struct KeyStroke {
    Key key;
    char letter; // 'a'..'z' for Key::Letter
};
struct TimedKey {
    Nanoseconds time;
    KeyStroke stroke;
};

// Parses "space", "enter", "escape", "shift", "ctrl-break" or a letter a-z.
bool ParseKeyName(const char* name, KeyStroke& stroke);
// Parses a whole number in plain decimal digits, at most `limit`; false for anything
// else (signs, blanks, an empty text).
bool ParseWhole(const char* text, uint64_t limit, uint64_t& value);
// The latest virtual time a key, a shot or the like may be given for: an hour.
const int MostSeconds = 3600;
// Parses a virtual time in seconds, plain decimal digits with an optional fraction
// ("0.6", "12"); false for anything else (signs, exponents, hexadecimal, blanks) and
// for a time past MostSeconds.
bool ParseSeconds(const char* text, Nanoseconds& time);
// Press now and release a little later.
void TypeKey(const KeyStroke& stroke);
// Types `stroke` when the clock reaches `time`.
void ScriptKey(Nanoseconds time, const KeyStroke& stroke);
// Whether a scripted key press is still to come (the machine's clock holds them).
bool ScriptedKeysPending();
