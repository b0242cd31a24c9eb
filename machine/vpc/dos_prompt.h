// The DOS prompt around the program: the screen it is started from, and the prompt
// that DOS shows when it has ended, with the keys still buffered echoed after it.
#pragma once
#include "machine/vpc/memory.h"
#include "machine/vpc/vga.h"

// The folder the intro is started from, as the prompt shows it.
extern const char* const PromptPath;

// The screen before the program: the commands that started it, cursor below them.
void PromptDrawScreen(Memory& memory);
// Back at DOS: 80x25 text if the program left another mode, a line end, the prompt,
// then every keystroke still in the BIOS buffer that DOS would echo, taken out.
void PromptShowAfterProgram(Vga& vga, Memory& memory);
