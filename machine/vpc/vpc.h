// The virtual PC: the host side of the machine boundary. 1 MiB of real-mode memory,
// the VGA, the keyboard, the BIOS timer tick, the BIOS wait and an OPL2, all driven
// by one virtual clock. The program's code runs until it waits; the wait advances the
// clock, running every event on the way. This header is the whole machine; its layers,
// each calling only those before it: clock, memory, trace, interrupts, timer, vga,
// keyboard, opl2, boundary, dos_prompt.
#pragma once
#include <stdint.h>
#include "machine/vpc/boundary.h"
#include "machine/vpc/clock.h"
#include "machine/vpc/dos_prompt.h"
#include "machine/vpc/interrupts.h"
#include "machine/vpc/keyboard.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/opl2.h"
#include "machine/vpc/timer.h"
#include "machine/vpc/trace.h"
#include "machine/vpc/vga.h"

struct VpcConfig {
    bool biosWaitRefused = false;  // INT 15h AH=86h fails and returns at once
    bool oplPresent = true;        // false: 388h/389h go nowhere, reads give FFh
    uint32_t startTickCount = 0;   // BIOS tick count at power-on (the random seed)
    bool promptScreen = true;      // start on the DOS prompt that started the intro
    uint8_t startMode = TextMode;  // the video mode the intro is started in (a prompt only in 03h)
    bool fpuPresent = true;        // false: a 386 or 486SX without a maths coprocessor
};

// Starts the machine afresh: memory, devices, clock 0, nothing scheduled.
void VpcReset(const VpcConfig& config);
