// The machine boundary: every service the intro takes from a PC. The shared code
// reaches ports, far memory, the BIOS and DOS only through these functions. One
// implementation per build, chosen at link time: the DOS build does each in a few
// instructions (the hot ones inline), the host build calls into the virtual PC.
#pragma once
#include <stdint.h>

// A real-mode far address.
struct FarPtr {
    uint16_t offset;
    uint16_t segment;
};

// A C++ function run when its interrupt fires.
typedef void (*InterruptHandler)();

#if defined(INTRO_DOS)
#include "machine/dos/inline_io.h"
#else
// I/O ports: one byte in or out.
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);

// Far memory: one byte at segment:offset.
uint8_t FarRead(uint16_t segment, uint16_t offset);
void FarWrite(uint16_t segment, uint16_t offset, uint8_t value);
// Far memory: `count` bytes from segment:offset on set to `value`, within the segment.
void FarFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value);
#endif

// Whether a maths coprocessor is there (a 386 or 486SX may have none).
bool MachineHasFpu();

// Video BIOS (INT 10h).
void BiosSetVideoMode(uint16_t ax);             // AH=00h, AL=mode
uint8_t BiosVideoMode();                        // AH=0Fh
FarPtr BiosFont8x8();                           // AX=1130h, BH=03h: ES:BP
void BiosSetCursor(uint8_t column, uint8_t row); // AH=02h, page 0, 0-based
uint8_t BiosCursorColumn();                     // AH=03h, page 0, 0-based
uint8_t BiosCursorRow();

// System BIOS: INT 15h AH=86h wait, INT 16h keyboard, the tick count at 0040:006Ch.
void BiosWait(uint32_t microseconds);
bool BiosKeyAvailable();                        // INT 16h AH=01h
uint16_t BiosReadKey();                         // INT 16h AH=00h: scan code high, ASCII low
uint32_t BiosTickCount();

// DOS (INT 21h): interrupt vectors and process end.
FarPtr DosGetVector(uint8_t number);            // AH=35h
void DosSetVector(uint8_t number, FarPtr vector); // AH=25h
// The far address of this program's entry for interrupt `number`, which runs
// `handler` with the program's segments and stack set up.
FarPtr InterruptEntry(uint8_t number, InterruptHandler handler);
[[noreturn]] void DosExit(uint8_t code);        // AH=4Ch
