// The machine boundary on the host: each service the intro takes from the PC, done
// by the virtual PC in virtual time, and traced.
#include "machine/vpc/boundary.h"
#include "machine/machine.h"
#include "machine/opl2_registers.h"
#include "machine/vpc/interrupts.h"
#include "machine/vpc/keyboard.h"
#include "machine/vpc/memory.h"
#include "machine/vpc/opl2.h"
#include "machine/vpc/timer.h"
#include "machine/vpc/trace.h"
#include "machine/vpc/vga.h"

// The keyboard controller's data port.
const uint16_t KeyboardDataPort = 0x60;

static BoundarySettings Settings;
static KeyWait WaitForKey = WaitOneFrame;

void BoundaryReset(const BoundarySettings& settings)
{
    Settings = settings;
    WaitForKey = WaitOneFrame;
}

void VpcSetKeyWait(KeyWait wait) { WaitForKey = wait ? wait : WaitOneFrame; }
void WaitOneFrame() { VpcAdvanceTo(FrameStart(FrameAt(VpcNow()) + 1)); }

// --- Ports and memory -------------------------------------------------------------------
uint8_t PortIn(uint16_t port)
{
    switch (port) {
    case KeyboardDataPort:
        return VpcPort60();
    case OplIndexPort:
        return Settings.oplPresent ? Opl2ReadStatus() : 0xFF;
    case DacDataPort: {
        uint8_t value = VgaPortIn(port);
        TraceEmit(TraceKind::In, port, value);
        return value;
    }
    default:
        return VgaPortIn(port);
    }
}

void PortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case DacReadIndexPort:
    case DacWriteIndexPort:
    case DacDataPort:
        TraceEmit(TraceKind::Out, port, value);
        VgaPortOut(port, value);
        break;
    case OplIndexPort:
    case OplDataPort:
        TraceEmit(TraceKind::Out, port, value);
        if (!Settings.oplPresent)
            break;
        Opl2RenderTo(VpcNow());
        if (port == OplIndexPort)
            Opl2WriteIndex(value);
        else
            Opl2WriteData(value);
        break;
    default:
        VgaPortOut(port, value);
        break;
    }
}

uint8_t FarRead(uint16_t segment, uint16_t offset) { return VpcMemory()[Linear(segment, offset) & (MemorySize - 1)]; }

void FarWrite(uint16_t segment, uint16_t offset, uint8_t value)
{
    uint32_t address = Linear(segment, offset);
    if (address < RomStart)
        VpcMemory()[address] = value;
}

void FarFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value)
{
    for (uint16_t i = 0; i < count; i++)
        FarWrite(segment, static_cast<uint16_t>(offset + i), value);
}

bool MachineHasFpu() { return Settings.fpuPresent; }

// --- Video BIOS ---------------------------------------------------------------------------
void BiosSetVideoMode(uint16_t ax)
{
    uint8_t mode = ax & 0x7F;
    TraceEmit(TraceKind::Mode, mode);
    VgaSetMode(mode, !(ax & 0x80)); // bit 7: keep the video memory
}

uint8_t BiosVideoMode() { return VpcMemory()[BdaVideoMode]; }
FarPtr BiosFont8x8() { return VpcFont8x8Address(); }

void BiosSetCursor(uint8_t column, uint8_t row)
{
    VpcMemory()[BdaCursor] = column;
    VpcMemory()[BdaCursor + 1] = row;
}

uint8_t BiosCursorColumn() { return VpcMemory()[BdaCursor]; }
uint8_t BiosCursorRow() { return VpcMemory()[BdaCursor + 1]; }

// --- System BIOS --------------------------------------------------------------------------
void BiosWait(uint32_t microseconds)
{
    TraceEmit(TraceKind::Wait, microseconds);
    if (!Settings.biosWaitRefused)
        VpcAdvanceTo(VpcNow() + static_cast<Nanoseconds>(microseconds) * 1000);
}

bool BiosKeyAvailable() { return KeyboardHasKey(); }

uint16_t BiosReadKey()
{
    while (!KeyboardHasKey())
        WaitForKey();
    return KeyboardTakeKey();
}

uint32_t BiosTickCount() { return TimerTickCount(); }

// --- DOS ------------------------------------------------------------------------------------
FarPtr DosGetVector(uint8_t number) { return VpcGetVector(number); }

void DosSetVector(uint8_t number, FarPtr vector)
{
    VpcSetVector(number, vector);
    FarPtr bios = VpcBiosDefaultVector(number);
    bool restore = vector.offset == bios.offset && vector.segment == bios.segment;
    TraceEmit(TraceKind::Vector, number, restore ? 0 : 1);
}

FarPtr InterruptEntry(uint8_t number, InterruptHandler handler) { return VpcEntryFor(number, handler); }

void DosExit(uint8_t code)
{
    TraceEmit(TraceKind::Exit, code);
    throw ProgramEnded{code};
}
