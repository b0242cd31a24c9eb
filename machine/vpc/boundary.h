// The machine boundary's host side (machine/machine.h), done by the virtual PC's
// devices in virtual time. What it needs to know of the machine it stands for:
#pragma once
#include <stdint.h>

struct BoundarySettings {
    bool biosWaitRefused = false;  // INT 15h AH=86h fails and returns at once
    bool oplPresent = true;        // false: 388h/389h go nowhere, reads give FFh
    bool fpuPresent = true;        // false: a 386 or 486SX without a maths coprocessor
};
void BoundaryReset(const BoundarySettings& settings);

// What INT 16h AH=00h does while the BIOS buffer is empty: called again and again
// until a keystroke is there. By default it lets one frame pass, as for a person at
// the keyboard; whoever runs the machine may wait otherwise (for a key script) or stop.
typedef void (*KeyWait)();
void VpcSetKeyWait(KeyWait wait);
void WaitOneFrame();

// DosExit on the host unwinds to whoever runs the program with this.
struct ProgramEnded {
    uint8_t code;
};
