// The machine boundary on the host: each service the intro takes from the PC, done
// by the virtual PC in virtual time, and traced.
#include "machine/vpc/boundary.h"
#include "machine/keyboard_registers.h"
#include "machine/machine.h"
#include "machine/opl2_registers.h"

// --- Ports and memory -------------------------------------------------------------------
uint8_t PortIn(uint16_t port)
{
    // Keyboard and OPL status reads return their device's state at the present virtual time; every
    // other port read goes to the VGA.
    switch (port) {
    case KeyboardDataPort:
        return VpcPort60();
    case OplIndexPort:
        return Opl2ReadStatus(VpcInUse().opl2, VpcNow());
    case InputStatusPort: {
        Nanoseconds change;
        // When VgaStatusRepeats reports that the status stays as it is until `change`, the clock
        // jumps there first, so a loop polling this port meets the next change instead of reading
        // one value at one instant forever.
        if (VgaStatusRepeats(VpcInUse().vga, VpcNow(), change))
            VpcAdvanceTo(change);
        return VgaReadStatus(VpcInUse().vga, VpcNow());
    }
    case DacDataPort: {
        uint8_t value = VgaPortIn(VpcInUse().vga, port);
        VpcTrace(TraceKind::In, port, value);
        return value;
    }
    default:
        return VgaPortIn(VpcInUse().vga, port);
    }
}

void PortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case DacReadIndexPort:
    case DacWriteIndexPort:
    case DacDataPort:
        VpcTrace(TraceKind::Out, port, value);
        VgaPortOut(VpcInUse().vga, port, value);
        break;
    case OplIndexPort:
    case OplDataPort: {
        // The write is traced before the presence check, so the trace holds the program's writes
        // whether or not the machine has a chip.
        VpcTrace(TraceKind::Out, port, value);
        Opl2& opl2 = VpcInUse().opl2;
        if (!opl2.present)
            break;
        // The chip is rendered up to now before the register changes, so the write takes effect at
        // this virtual time and not earlier.
        Opl2RenderTo(opl2, VpcNow());
        if (port == OplIndexPort)
            Opl2WriteIndex(opl2, value);
        else
            Opl2WriteData(opl2, value, VpcNow());
        break;
    }
    default:
        VgaPortOut(VpcInUse().vga, port, value);
        break;
    }
}

uint8_t FarRead(uint16_t segment, uint16_t offset) { return VpcMemory()[Linear(segment, offset) & (MemorySize - 1)]; }

void FarWrite(uint16_t segment, uint16_t offset, uint8_t value)
{
    uint32_t address = Linear(segment, offset);
    // Writes at or above RomStart are dropped, so ROM can be read but not changed.
    if (address < RomStart)
        VpcMemory()[address] = value;
}

void FarFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value)
{
    for (uint16_t i = 0; i < count; i++)
        FarWrite(segment, static_cast<uint16_t>(offset + i), value);
}

bool MachineHasFpu() { return VpcInUse().config.fpuPresent; }

// --- Video BIOS ---------------------------------------------------------------------------
void BiosSetVideoMode(uint16_t ax)
{
    // Bit 7 of AL asks to keep the video memory: AX 0093h traces mode 13h, sets it and passes
    // false as the second argument.
    uint8_t mode = ax & 0x7F;
    VpcTrace(TraceKind::Mode, mode);
    VpcSetVideoMode(mode, !(ax & 0x80)); // bit 7: keep the video memory
}

uint8_t BiosVideoMode() { return VpcMemory()[BdaVideoMode]; }
FarPtr BiosFont8x8() { return Font8x8Address; }

void BiosSetCursor(uint8_t column, uint8_t row) { VpcSetCursor(column, row); }
uint8_t BiosCursorColumn() { return static_cast<uint8_t>(VpcCursorColumn()); }
uint8_t BiosCursorRow() { return static_cast<uint8_t>(VpcCursorRow()); }

// --- System BIOS --------------------------------------------------------------------------
void BiosWait(uint32_t microseconds)
{
    VpcTrace(TraceKind::Wait, microseconds);
    if (!VpcInUse().config.biosWaitRefused)
        VpcAdvanceTo(VpcNow() + static_cast<Nanoseconds>(microseconds) * 1000);
}

bool BiosKeyAvailable() { return VpcHasKey(); }

uint16_t BiosReadKey()
{
    // Blocks until a key is buffered: each pass runs the host's keyWait, or without one lets one
    // frame of virtual time pass.
    while (!VpcHasKey()) {
        KeyWait wait = VpcInUse().keyWait;
        if (wait)
            wait();
        else
            VpcWaitOneFrame();
    }
    return VpcTakeKey();
}

uint32_t BiosTickCount() { return TimerTickCount(VpcInUse().memory); }

// --- DOS ------------------------------------------------------------------------------------
FarPtr DosGetVector(uint8_t number) { return InterruptVector(VpcInUse().memory, number); }

void DosSetVector(uint8_t number, FarPtr vector)
{
    InterruptSetVector(VpcInUse().memory, number, vector);
    // The trace records 0 when the vector is put back to the BIOS's IRET and 1 for any other
    // address.
    bool restore = vector.offset == BiosIret.offset && vector.segment == BiosIret.segment;
    VpcTrace(TraceKind::Vector, number, restore ? 0 : 1);
}

FarPtr InterruptEntry(uint8_t number, InterruptHandler handler)
{
    return InterruptEntryFor(VpcInUse().interrupts, number, handler);
}

void DosExit(uint8_t code)
{
    VpcTrace(TraceKind::Exit, code);
    throw ProgramEnded{code};
}
