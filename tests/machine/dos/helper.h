// What the real-mode test helpers share: their command tail, the DOS calls they
// make beyond the machine boundary's, and running INTRO.COM as a child with an
// eye on where it stands.
#pragma once
#include "machine/machine.h"

// The command tail without its leading blanks, zero-terminated.
const char* CommandTail();
// The number that starts `text` in base 10 or 16; `text` moves past it.
uint16_t ReadNumber(const char*& text, uint8_t base);

// This program's segment, its PSP's and its memory block's.
uint16_t ProgramSegment();
// INT 21h memory functions 4Ah, 48h and 49h, in paragraphs.
bool DosResize(uint16_t segment, uint16_t paragraphs);
uint16_t DosLargestBlock();
bool DosAllocate(uint16_t paragraphs, uint16_t& segment);
void DosFree(uint16_t segment);
// INT 21h 62h: the running process's PSP segment, a call DOS allows inside an interrupt.
uint16_t DosCurrentProcess();
// Creates or truncates the file and writes the bytes; false on any DOS error.
bool DosWriteFile(const char* name, const void* data, uint16_t size);

// Where the intro stands, as the timer hook saw it at the last tick: starting
// (until mode 13h), the graphics stage, after the key that ends it (port 60h
// changed, as the intro itself tells), and back in text mode.
enum class IntroStage : uint8_t { Starting, Graphics, AfterKey, TextAgain };
extern volatile IntroStage Stage;
// The ticks seen in the stage: 1 at its first tick.
extern volatile uint16_t StageTicks;

// Runs INTRO.COM as a child, this program kept to its 64 KiB, calling `onTick`
// (if any) after every BIOS tick once the stage is updated. Returns the intro's
// exit code, 254 when it left the break or user-tick vector other than it found
// it, or 253 when it could not be started.
uint8_t RunIntro(InterruptHandler onTick);
