// The virtual PC as one value: switching it on, running the clock's events through
// its devices, and the machine in use that the boundary's calls reach.
#include "machine/vpc/vpc.h"
#include <new>
#include "machine/vpc/dos_prompt.h"

// The machine the boundary's calls reach: the intro calls them with no machine.
static Vpc* InUse;

// Whoever shows or records the machine in use; forgotten at every power-on.
struct Watchers {
    // Called with the frame number after VgaRetrace has scheduled the next retrace.
    std::vector<std::function<void(int64_t)>> retrace;
    // Called from RunTick after the count has moved on and before INT 1Ch is raised.
    std::vector<std::function<void(int64_t)>> tick;
    // Called after each event run and after the last move to the target in VpcAdvanceTo.
    std::vector<std::function<void()>> advance;
    // Called by VpcTrace for every event, whether or not the Trace captures or sinks it.
    std::vector<std::function<void(const TraceEvent&)>> trace;
};
// Held outside any Vpc, so a copy of a machine carries no watchers and VpcSame never looks at
// them.
static Watchers Watching;

void VpcUse(Vpc& vpc) { InUse = &vpc; }
// InUse is dereferenced as it is, so VpcUse or VpcPowerOn must come first.
Vpc& VpcInUse() { return *InUse; }

void VpcPowerOn(Vpc& vpc, const VpcConfig& config)
{
    // A fresh value, made in place: a machine is too large for the stack.
    vpc.~Vpc();
    // Destroying and reconstructing in place gives every field its default, including null sinks,
    // null keyWait and lastStatusRead = -1.
    new (&vpc) Vpc();
    VpcUse(vpc);
    Watching = Watchers();
    vpc.config = config;
    // Memory comes first because the later steps take it, and the timer and VGA write into it.
    MemoryPowerOn(vpc.memory);
    InterruptPowerOn(vpc.memory);
    // Tick 1 is scheduled here and frame 0's retrace by VgaPowerOn, so the clock starts with those
    // two events.
    TimerPowerOn(vpc.memory, vpc.clock, config.startTickCount);
    VgaPowerOn(vpc.vga, vpc.memory, vpc.clock);
    KeyboardPowerOn(vpc.keyboard, vpc.memory);
    // A null fmCore selects DefaultFmCore.
    Opl2PowerOn(vpc.opl2, config.oplPresent, config.fmCore ? *config.fmCore : DefaultFmCore);
    // VgaPowerOn has already set text mode and cleared memory; another start mode is set over it,
    // and the DOS prompt is drawn only in text mode.
    if (config.startMode != TextMode)
        VgaSetMode(vpc.vga, vpc.memory, config.startMode, true);
    else if (config.promptScreen)
        PromptDrawScreen(vpc.memory);
}

// fmCore is compared by pointer, so two configs naming equal cores at different addresses differ.
static bool SameConfig(const VpcConfig& a, const VpcConfig& b)
{
    return a.biosWaitRefused == b.biosWaitRefused && a.oplPresent == b.oplPresent &&
           a.startTickCount == b.startTickCount && a.promptScreen == b.promptScreen && a.startMode == b.startMode &&
           a.fpuPresent == b.fpuPresent && a.fmCore == b.fmCore;
}

static bool SameVga(const Vga& a, const Vga& b)
{
    for (int i = 0; i < 256; i++)
        if (!(a.dac[i] == b.dac[i]))
            return false;
    // The last status read's time and value are included because VgaStatusRepeats depends on them.
    return a.writeIndex == b.writeIndex && a.writeComponent == b.writeComponent && a.readIndex == b.readIndex &&
           a.readComponent == b.readComponent && a.latch == b.latch && a.mode == b.mode &&
           a.lastStatusRead == b.lastStatusRead && a.lastStatus == b.lastStatus;
}

static bool SameOpl2(const Opl2& a, const Opl2& b)
{
    for (int i = 0; i < 2; i++) {
        const OplTimer &x = a.timers[i], &y = b.timers[i];
        if (x.preset != y.preset || x.samplesPerCount != y.samplesPerCount || x.running != y.running ||
            x.masked != y.masked || x.flagged != y.flagged || x.nextOverflow != y.nextOverflow)
            return false;
    }
    // The chip is compared only through its core pointer, and the sink by pointer too.
    return a.present == b.present && a.index == b.index && a.renderedFrames == b.renderedFrames &&
           std::equal(a.registers, a.registers + 256, b.registers) &&
           a.chip.core == b.chip.core && a.sink == b.sink;
}

bool VpcSame(const Vpc& a, const Vpc& b)
{
    // Clock events compare by value, which works because they are records and not closures.
    return SameConfig(a.config, b.config) && a.clock.now == b.clock.now && a.clock.events == b.clock.events &&
           a.clock.scheduled == b.clock.scheduled &&
           std::equal(a.memory.bytes, a.memory.bytes + MemorySize, b.memory.bytes) &&
           a.trace.sink == b.trace.sink && a.trace.capturing == b.trace.capturing &&
           a.trace.captured == b.trace.captured && a.interrupts.entries == b.interrupts.entries &&
           a.interrupts.running == b.interrupts.running && SameVga(a.vga, b.vga) &&
           a.keyboard.port60 == b.keyboard.port60 && SameOpl2(a.opl2, b.opl2) && a.keyWait == b.keyWait;
}

// --- The clock ----------------------------------------------------------------------------
Nanoseconds VpcNow() { return InUse->clock.now; }

void VpcTrace(TraceKind kind, uint32_t a, uint32_t b)
{
    // The event's time is the clock's current time, the same one captured, sunk and given to
    // observers.
    TraceEmit(InUse->trace, InUse->clock.now, kind, a, b);
    for (auto& observer : Watching.trace)
        observer(TraceEvent{InUse->clock.now, kind, a, b});
}

// The ScanBreak bit decides the trace: a byte with it set is traced with a = 0 (break), otherwise
// a = 1 (make).
static void SendKey(uint8_t code)
{
    KeyboardSend(InUse->keyboard, code);
    VpcTrace(TraceKind::Key, code & ScanBreak ? 0 : 1, code);
}

static void RunTick(int64_t tick)
{
    Vpc& vpc = *InUse;
    // The count moves on and the next tick is scheduled before the trace, the observers and INT
    // 1Ch, so all of them see the new count.
    TimerTick(vpc.memory, vpc.clock, tick);
    VpcTrace(TraceKind::Tick);
    for (auto& observer : Watching.tick)
        observer(tick);
    VpcRaiseInterrupt(0x1C);
}

static void RunEvent(const ClockEvent& event)
{
    // Retrace and tick events schedule their successors; KeyRelease and Host events run once.
    switch (event.target) {
    case EventTarget::Retrace:
        VgaRetrace(InUse->clock, event.argument);
        for (auto& observer : Watching.retrace)
            observer(event.argument);
        break;
    case EventTarget::Tick: RunTick(event.argument); break;
    case EventTarget::KeyRelease: VpcKeyUp(static_cast<uint8_t>(event.argument)); break;
    case EventTarget::Host: event.host(event.argument); break;
    }
}

// Moves the clock to `time`, the chip's sound (rendered continuously) with it.
static void MoveTo(Nanoseconds time)
{
    // The sound is rendered up to `time` before the clock moves there.
    Opl2RenderTo(InUse->opl2, time);
    InUse->clock.now = time;
}

static void Advanced()
{
    for (auto& hook : Watching.advance)
        hook();
}

void VpcAdvanceTo(Nanoseconds target)
{
    ClockEvent due;
    // ClockTakeDue hands out due events one at a time. The clock moves to each event's time before
    // the event runs, and an event scheduled while another runs can still be taken on a later
    // pass.
    while (ClockTakeDue(InUse->clock, target, due)) {
        MoveTo(due.time);
        RunEvent(due);
        Advanced();
    }
    // A target at or before now runs due events but leaves the clock where it is.
    if (target > InUse->clock.now) {
        MoveTo(target);
        Advanced();
    }
}

void VpcAt(Nanoseconds time, HostEvent event, int64_t argument)
{
    // Host events are of the Timed class, the class VpcNextTimed reports.
    ClockSchedule(InUse->clock, time, EventClass::Timed, EventTarget::Host, argument, event);
}

// Finds the frame under way, then runs to the next frame's start: at most one frame, and a whole
// one when now is exactly a retrace start.
void VpcWaitOneFrame() { VpcAdvanceTo(VgaFrameStart(VgaFrameAt(VpcNow()) + 1)); }

Nanoseconds VpcNextTimed() { return ClockNextTimed(InUse->clock); }
int VpcPendingEvents(HostEvent event) { return ClockPendingFor(InUse->clock, event); }
void VpcSetKeyWait(KeyWait wait) { InUse->keyWait = wait; }
// These sinks live in the Vpc, so the next power-on resets them.
void VpcSetAudioSink(AudioSink sink) { InUse->opl2.sink = sink; }
void VpcSetTraceSink(TraceSink sink) { InUse->trace.sink = sink; }
void VpcCaptureTrace(bool on) { InUse->trace.capturing = on; }
const std::vector<TraceEvent>& VpcTraceEvents() { return InUse->trace.captured; }
void VpcClearTrace() { InUse->trace.captured.clear(); }

// Observers are appended, run in registration order, and are dropped only at the next power-on.
void VpcOnRetrace(std::function<void(int64_t)> observer) { Watching.retrace.push_back(std::move(observer)); }
void VpcOnTick(std::function<void(int64_t)> observer) { Watching.tick.push_back(std::move(observer)); }
void VpcOnAdvance(std::function<void()> hook) { Watching.advance.push_back(std::move(hook)); }
void VpcOnTrace(std::function<void(const TraceEvent&)> observer) { Watching.trace.push_back(std::move(observer)); }

// --- Keys and interrupts ------------------------------------------------------------------
void VpcKeyDown(uint8_t scanCode, uint8_t ascii)
{
    // A press is traced before KeyboardPress runs; a release is traced after its byte is sent.
    VpcTrace(TraceKind::Key, 1, scanCode);
    KeyboardPress(InUse->keyboard, InUse->memory, scanCode, ascii);
}

// A release is the make code with ScanBreak set.
void VpcKeyUp(uint8_t scanCode) { SendKey(scanCode | ScanBreak); }

void VpcKeyUpAt(Nanoseconds time, uint8_t scanCode)
{
    // A Timed event: RunEvent calls VpcKeyUp once the clock reaches `time`.
    ClockSchedule(InUse->clock, time, EventClass::Timed, EventTarget::KeyRelease, scanCode);
}

// The keyboard sends Ctrl, then E0 46 E0 C6 (port 60h keeps the last byte of each).
void VpcCtrlBreak()
{
    SendKey(ScanCtrl);
    SendKey(ScanBreakKey);
    SendKey(ScanBreakKey | ScanBreak);
    // INT 1Bh is raised after KeyboardBreak and before the zero word is stored; port 60h ends on
    // Ctrl's break code.
    KeyboardBreak(InUse->memory);
    VpcRaiseInterrupt(0x1B);
    KeyboardStore(InUse->memory, 0x0000);
    SendKey(ScanCtrl | ScanBreak);
}

uint8_t VpcPort60() { return InUse->keyboard.port60; }
int VpcBufferedKeys() { return KeyboardBufferedKeys(InUse->memory); }
bool VpcHasKey() { return KeyboardHasKey(InUse->memory); }
uint16_t VpcTakeKey() { return KeyboardTakeKey(InUse->memory); }
void VpcRaiseInterrupt(uint8_t number) { InterruptRaise(InUse->interrupts, InUse->memory, number); }

// --- Memory and the screen ----------------------------------------------------------------
uint8_t* VpcMemory() { return InUse->memory.bytes; }
DacColor VpcDac(uint8_t index) { return InUse->vga.dac[index]; }
uint8_t VpcVideoMode() { return InUse->vga.mode; }
void VpcSetVideoMode(uint8_t mode, bool clear) { VgaSetMode(InUse->vga, InUse->memory, mode, clear); }
const uint8_t* VpcFrameBuffer() { return InUse->memory.bytes + FrameBufferAddress; }
uint16_t VpcTextCell(int column, int row)
{
    // Cells are two bytes each: cell (79, 24) is at TextAddress + (24 x 80 + 79) x 2 = TextAddress
    // + 3998, so column must be 0-79 and row 0-24.
    return MemoryWord(InUse->memory, TextAddress + (row * TextColumns + column) * 2);
}
int VpcCursorColumn() { return InUse->memory.bytes[BdaCursor]; }
int VpcCursorRow() { return InUse->memory.bytes[BdaCursor + 1]; }

void VpcSetCursor(int column, int row)
{
    // Only the low 8 bits of each value are stored, column byte first, then row.
    InUse->memory.bytes[BdaCursor] = static_cast<uint8_t>(column);
    InUse->memory.bytes[BdaCursor + 1] = static_cast<uint8_t>(row);
}

uint32_t VpcTextCellLook(int column, int row, int64_t frame) { return VgaTextCellLook(InUse->memory, column, row, frame); }

void VpcRenderScreen(uint32_t* pixels, int& width, int& height)
{
    // The clock's current time is passed, so the picture depends on virtual time as well as on
    // memory and the DAC.
    VgaRenderScreen(InUse->vga, InUse->memory, InUse->clock.now, pixels, width, height);
}
