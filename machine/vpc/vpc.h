// The virtual PC: the host side of the machine boundary. 1 MiB of real-mode memory,
// the VGA, the keyboard, the BIOS timer tick, the BIOS wait and an OPL2, all driven
// by one virtual clock. The program's code runs until it waits; the wait advances the
// clock, running every event on the way.
//
// The machine is one value, a Vpc: each device a plain struct, with the functions
// that take it in the device's own header (clock, memory, trace, interrupts, timer,
// vga, keyboard, opl2, dos_prompt, each calling only those before it; the FM cores
// behind opl2 and the PC keys' table beside them). A fresh value is a machine
// just switched on: every setting and sink goes back with it. A Vpc can be copied and
// compared: its clock's events are records, not closures.
//
// The intro calls the machine boundary (machine/machine.h) with no machine: those
// calls, and the Vpc... functions below, reach the machine in use, the one last
// switched on.
#pragma once
#include <stdint.h>
#include <functional>
#include <vector>
#include "machine/vpc/clock.h"
#include "machine/vpc/interrupts.h"
#include "machine/vpc/keyboard.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/opl2.h"
#include "machine/vpc/timer.h"
#include "machine/vpc/trace.h"
#include "machine/vpc/vga.h"

// The machine the intro is run on: what it has, and how it starts.
struct VpcConfig {
    bool biosWaitRefused = false;  // INT 15h AH=86h fails and returns at once
    bool oplPresent = true;        // false: 388h/389h go nowhere, reads give FFh
    uint32_t startTickCount = 0;   // BIOS tick count at power-on (the random seed)
    bool promptScreen = true;      // start on the DOS prompt that started the intro
    uint8_t startMode = TextMode;  // the video mode the intro is started in (a prompt only in 03h)
    bool fpuPresent = true;        // false: a 386 or 486SX without a maths coprocessor
    const FmCore* fmCore = nullptr; // the OPL2's FM core; null: DefaultFmCore
};

// What INT 16h AH=00h does while the BIOS buffer is empty: called again and again
// until a keystroke is there. Null lets one frame pass, as for a person at the
// keyboard; whoever runs the machine may wait otherwise (for a key script) or stop.
typedef void (*KeyWait)();

struct Vpc {
    VpcConfig config;
    Clock clock;
    Memory memory;
    Trace trace;
    Interrupts interrupts;
    Vga vga;
    Keyboard keyboard;
    Opl2 opl2;
    KeyWait keyWait = nullptr;
};

// Switches `vpc` on afresh with `config` and makes it the machine in use: memory,
// devices, clock 0, nothing scheduled but the first retrace and tick, no sinks, no
// observers.
void VpcPowerOn(Vpc& vpc, const VpcConfig& config);
// Makes `vpc` (a copy of a machine, say) the machine in use, as it is.
void VpcUse(Vpc& vpc);
Vpc& VpcInUse();
// Whether two machines are in the same state: every device, the clock and its
// events, the captured trace. The FM chips' insides are left out (a chip may point
// into itself): what they render tells them apart.
bool VpcSame(const Vpc& a, const Vpc& b);

// --- The machine in use ---------------------------------------------------------------
Nanoseconds VpcNow();
// Runs every event up to `time`, then leaves the clock there. Never moves it back.
void VpcAdvanceTo(Nanoseconds time);
// Runs `event(argument)` when the clock reaches `time` (with the clock at that time).
void VpcAt(Nanoseconds time, HostEvent event, int64_t argument = 0);
// Lets the clock run to the next frame's retrace: a key read's wait for a person.
void VpcWaitOneFrame();
// When the next timed event (not a device's own) is due; INT64_MAX if none.
Nanoseconds VpcNextTimed();
// How many events for `event` are still to come.
int VpcPendingEvents(HostEvent event);
void VpcSetKeyWait(KeyWait wait);
void VpcSetAudioSink(AudioSink sink);
void VpcSetTraceSink(TraceSink sink);
// Events are kept in memory while capture is on.
void VpcCaptureTrace(bool on);
const std::vector<TraceEvent>& VpcTraceEvents();
void VpcClearTrace();
void VpcTrace(TraceKind kind, uint32_t a = 0, uint32_t b = 0);

// Whoever shows or records the machine watches it: at every retrace (after the frame
// is complete), at every BIOS tick (before the 1Ch handler), whenever the clock has
// moved, at every event of the trace (whether or not it is captured or sunk).
// Watchers are not the machine's: a power-on forgets them, a copy has none.
void VpcOnRetrace(std::function<void(int64_t frame)> observer);
void VpcOnTick(std::function<void(int64_t tick)> observer);
void VpcOnAdvance(std::function<void()> hook);
void VpcOnTrace(std::function<void(const TraceEvent& event)> observer);

// Keys: a press (its make code on port 60h, a keystroke in the BIOS buffer unless a
// modifier), a release, and Ctrl+Break (the BIOS empties its buffer, sets the break
// flag, calls INT 1Bh and stores a zero word).
void VpcKeyDown(uint8_t scanCode, uint8_t ascii);
void VpcKeyUp(uint8_t scanCode);
// The key of `scanCode` let go when the clock reaches `time`.
void VpcKeyUpAt(Nanoseconds time, uint8_t scanCode);
void VpcCtrlBreak();
uint8_t VpcPort60();
int VpcBufferedKeys();
bool VpcHasKey();
uint16_t VpcTakeKey();
void VpcRaiseInterrupt(uint8_t number);

uint8_t* VpcMemory();
DacColor VpcDac(uint8_t index);
uint8_t VpcVideoMode();
void VpcSetVideoMode(uint8_t mode, bool clear);
// Mode-13h frame buffer (row-major, 64,000 bytes).
const uint8_t* VpcFrameBuffer();
// 80x25 text memory cell (0-based): character in the low byte, attribute high.
uint16_t VpcTextCell(int column, int row);
int VpcCursorColumn(); // 0-based
int VpcCursorRow();
void VpcSetCursor(int column, int row);
uint32_t VpcTextCellLook(int column, int row, int64_t frame);
// The screen as a monitor shows it now (VgaRenderScreen).
void VpcRenderScreen(uint32_t* pixels, int& width, int& height); // pixels: room for 640x400
