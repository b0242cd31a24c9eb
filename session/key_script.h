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
// Press now and release a little later.
void TypeKey(const KeyStroke& stroke);
// Types `stroke` when the clock reaches `time`.
void ScriptKey(Nanoseconds time, const KeyStroke& stroke);
// Whether a scripted key press is still to come (the machine's clock holds them).
bool ScriptedKeysPending();
