// The virtual PC: the host side of the machine boundary. 1 MiB of real-mode memory,
// the VGA (DAC, retrace, mode sets, text screen), the keyboard, the BIOS timer tick,
// the BIOS wait and an OPL2, all driven by one virtual clock. The intro's code runs
// until it waits; the wait advances the clock, running every event on the way.
#pragma once
#include <stdint.h>
#include <functional>
#include "machine/machine.h"

typedef int64_t Nanoseconds;

const Nanoseconds NsPerMs = 1000000;
const Nanoseconds NsPerSecond = 1000000000;

struct VpcConfig {
    bool biosWaitRefused = false;  // INT 15h AH=86h fails and returns at once
    bool oplPresent = true;        // false: 388h/389h go nowhere, reads give FFh
    uint32_t startTickCount = 0;   // BIOS tick count at power-on (the random seed)
    bool promptScreen = true;      // start on the DOS prompt that started the intro
    bool fpuPresent = true;        // false: a 386 or 486SX without a maths coprocessor
};

// Starts the machine afresh: memory, devices, clock 0, no scheduled events.
void VpcReset(const VpcConfig& config);
const VpcConfig& VpcSettings();

// --- Clock -------------------------------------------------------------------
Nanoseconds VpcNow();
// Runs every event (ticks, retraces, keys, timed callbacks) up to `time`, then
// leaves the clock there. Never moves the clock back.
void VpcAdvanceTo(Nanoseconds time);
// Runs `callback` when the clock reaches `time` (with the clock at that time).
void VpcAt(Nanoseconds time, std::function<void()> callback);
// When the next timed callback is due (a key stroke, a shot); INT64_MAX if none.
Nanoseconds VpcNextTimed();
// Runs `observer` at the start of every vertical retrace, after the frame is complete.
void VpcOnRetrace(std::function<void(int64_t frame)> observer);
// Runs `observer` at every BIOS timer tick, before the 1Ch handler.
void VpcOnTick(std::function<void(int64_t tick)> observer);
// Runs `hook` whenever the clock has moved (interactive pacing and input).
void VpcOnAdvance(std::function<void()> hook);

// Frame n's vertical retrace starts here (25.175 MHz dot clock, 800 x 449 per frame).
Nanoseconds FrameStart(int64_t frame);
// The frame whose retrace started last at `time`.
int64_t FrameAt(Nanoseconds time);
// BIOS timer tick n (n >= 1) falls here: n x 65,536 / 1,193,182 s.
Nanoseconds TickTime(int64_t tick);

// --- Memory ----------------------------------------------------------------------
const uint32_t MemorySize = 1u << 20;
uint8_t* VpcMemory();
inline uint32_t Linear(uint16_t segment, uint16_t offset) { return (uint32_t(segment) << 4) + offset; }

// --- VGA ---------------------------------------------------------------------------
struct DacColor {
    uint8_t red, green, blue;
};
DacColor VpcDac(uint8_t index);
uint8_t VpcVideoMode();
bool VpcInRetrace(Nanoseconds time);
// The screen as a monitor shows it now: 320x200 in mode 13h, 640x400 in text mode,
// 0xRRGGBB pixels; width and height are set.
void VpcRenderScreen(uint32_t* pixels, int& width, int& height); // pixels: room for 640x400
// Mode-13h frame buffer (row-major, 64,000 bytes) for the picture.
const uint8_t* VpcFrameBuffer();
// The 8x8 font the video BIOS hands out, and where it lies in memory.
const FarPtr& VpcFont8x8Address();
// 80x25 text memory cell (0-based): character in the low byte, attribute high.
uint16_t VpcTextCell(int column, int row);
int VpcCursorColumn(); // 0-based
int VpcCursorRow();

// --- Keyboard ----------------------------------------------------------------------
enum class Key { Space, Enter, Escape, Shift, Ctrl, CtrlBreak, Letter };
struct KeyStroke {
    Key key;
    char letter; // 'a'..'z' for Key::Letter
};
// Parses "space", "enter", "escape", "shift", "ctrl-break" or a letter; false if unknown.
bool ParseKeyName(const char* name, KeyStroke& stroke);
// Press now and release a little later (50 ms), as a typist would.
void VpcTypeKey(const KeyStroke& stroke);
void VpcScheduleKey(Nanoseconds time, const KeyStroke& stroke);
// Raw events for a window's keyboard: make and break codes with the BIOS's work.
void VpcKeyDown(uint8_t scanCode, uint8_t ascii);
void VpcKeyUp(uint8_t scanCode);
void VpcCtrlBreak();
uint8_t VpcPort60();
int VpcBufferedKeys();
// Whether a scheduled key press is still to come (a headless wait needs one).
bool VpcKeyPending();
// Interactive runs wait for a person: a key read with an empty buffer then advances
// frame by frame instead of failing.
void VpcSetInteractive(bool interactive);

// --- Interrupts --------------------------------------------------------------------
// Runs the handler that the vector table holds for `number`, if it is one of ours.
void VpcRaiseInterrupt(uint8_t number);
FarPtr VpcBiosDefaultVector(uint8_t number);

// --- Ending -------------------------------------------------------------------------
// DosExit on the host unwinds to the front end with this.
struct ProgramEnded {
    uint8_t code;
};
// A host-side stop that is not the program's own (window closed, no key left).
struct HostStop {
    int exitCode;
    const char* message; // one sentence for the user, or null
};
