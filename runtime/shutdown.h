// Ending the process: whatever the program hooked is given back before it ends,
// so that no interrupt vector points into a program that has gone.
#pragma once
#include <stdint.h>

typedef void (*ShutdownHook)();

// The hook runs once, before the process ends by any path (the music stop).
void SetShutdownHook(ShutdownHook hook);
[[noreturn]] void EndProgram(uint8_t code);
