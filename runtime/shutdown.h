// Ending the process: whatever the program hooked is given back before it ends,
// so that no interrupt vector points into a program that has gone.
#pragma once
#include <stdint.h>

// Gives back one thing the program took (a vector, the chip).
typedef void (*EndHook)();

// Room for every part that hooks something (the console, the music) and two more.
const uint8_t EndHookLimit = 4;

// Adds `hook` to run at the program's end; the hooks run last-in first-out, each
// once. Adding a hook that is already there moves it to the top, so that a part
// started again takes its place in the order again; past the limit it is ignored.
void AddEndHook(EndHook hook);
// Takes `hook` out again, where it is there.
void RemoveEndHook(EndHook hook);
// Runs the hooks, then ends the process with `code`.
[[noreturn]] void EndProgram(uint8_t code);
