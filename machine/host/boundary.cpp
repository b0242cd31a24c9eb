// The machine boundary on the host: each service the intro takes from the PC,
// done by the virtual PC in virtual time.
#include <string.h>
#include <vector>
#include "machine/host/opl2.h"
#include "machine/host/trace.h"
#include "machine/host/vpc_devices.h"

// --- Interrupts ---------------------------------------------------------------------
// Every vector starts at the BIOS's IRET; the program's entries are addresses in its
// own segment that map to C++ handlers.
static const FarPtr BiosIret = {0xFF53, 0xF000};
// The only segment InterruptEntry hands out addresses in; VpcRaiseInterrupt ignores any vector
// outside it.
static const uint16_t ProgramSegment = 0x0F00;

// One handed-out entry: its position in Entries gives its address, offset E000h plus 16 times the
// index.
struct Entry {
    uint8_t number;
    InterruptHandler handler;
};
// Grows until InterruptsReset and is never shortened in between, so an address once handed out
// keeps naming the same handler.
static std::vector<Entry> Entries;
// True while a handler runs, so a raise from inside a handler is dropped.
static bool InInterrupt;
static bool Interactive;

// Points all 256 vectors, four bytes each from linear 0 with the offset first, at BiosIret, and
// forgets every entry; vectors read before this hold whatever VpcMemory held.
void InterruptsReset()
{
    Entries.clear();
    InInterrupt = false;
    for (int number = 0; number < 256; number++) {
        uint8_t* vector = VpcMemory() + number * 4;
        memcpy(vector, &BiosIret.offset, 2);
        memcpy(vector + 2, &BiosIret.segment, 2);
    }
}

FarPtr VpcBiosDefaultVector(uint8_t) { return BiosIret; }

FarPtr DosGetVector(uint8_t number)
{
    FarPtr vector;
    memcpy(&vector.offset, VpcMemory() + number * 4, 2);
    memcpy(&vector.segment, VpcMemory() + number * 4 + 2, 2);
    return vector;
}

void DosSetVector(uint8_t number, FarPtr vector)
{
    memcpy(VpcMemory() + number * 4, &vector.offset, 2);
    memcpy(VpcMemory() + number * 4 + 2, &vector.segment, 2);
    // A vector equal to the default is traced as a restore (b = 0), any other as a set (b = 1).
    FarPtr bios = VpcBiosDefaultVector(number);
    bool restore = vector.offset == bios.offset && vector.segment == bios.segment;
    TraceEmit(TraceKind::Vector, number, restore ? 0 : 1);
}

// The same number and handler pair gets the same address back; a new handler for a number already
// served takes a new slot. The third entry made, index 2, sits at E020h.
FarPtr InterruptEntry(uint8_t number, InterruptHandler handler)
{
    size_t index = 0;
    while (index < Entries.size() && !(Entries[index].number == number && Entries[index].handler == handler))
        index++;
    if (index == Entries.size())
        Entries.push_back({number, handler});
    return {static_cast<uint16_t>(0xE000 + index * 16), ProgramSegment};
}

void VpcRaiseInterrupt(uint8_t number)
{
    if (InInterrupt)
        return; // the PIC holds a second interrupt until the first returns
    // A vector still at the default, or pointing anywhere but a made entry, raises nothing, as an
    // IRET would. Offset E035h gives index 3 and runs only if at least four entries exist.
    FarPtr vector = DosGetVector(number);
    if (vector.segment != ProgramSegment || vector.offset < 0xE000)
        return;
    size_t index = (vector.offset - 0xE000) / 16;
    if (index >= Entries.size())
        return;
    InInterrupt = true;
    Entries[index].handler();
    InInterrupt = false;
}

// --- Ports and memory ----------------------------------------------------------------
uint8_t PortIn(uint16_t port)
{
    // Reads of 3C9h are traced with the value the VGA returned; with no OPL, 388h reads as FFh.
    switch (port) {
    case 0x60:
        return VpcPort60();
    case 0x388:
        return VpcSettings().oplPresent ? Opl2ReadStatus() : 0xFF;
    case 0x3C9: {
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
    // DAC and OPL writes are traced before the device sees them, and OPL writes are traced even
    // with no OPL present.
    switch (port) {
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
        TraceEmit(TraceKind::Out, port, value);
        VgaPortOut(port, value);
        break;
    case 0x388:
    case 0x389:
        TraceEmit(TraceKind::Out, port, value);
        if (!VpcSettings().oplPresent)
            break;
        // The OPL is brought up to the current virtual time before its register changes.
        Opl2RenderTo(VpcNow());
        if (port == 0x388)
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

// Writes at C0000h and above are dropped while reads there still succeed, so what lies above stays
// as it was.
void FarWrite(uint16_t segment, uint16_t offset, uint8_t value)
{
    uint32_t address = Linear(segment, offset);
    if (address < 0xC0000) // above lie the ROMs
        VpcMemory()[address] = value;
}

void FarFill(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value)
{
    // Byte by byte through FarWrite, with the offset wrapping inside the segment: offset FFFEh
    // with count 4 writes FFFEh, FFFFh, 0 and 1.
    for (uint16_t i = 0; i < count; i++)
        FarWrite(segment, static_cast<uint16_t>(offset + i), value);
}

bool MachineHasFpu() { return VpcSettings().fpuPresent; }

// --- Video BIOS ------------------------------------------------------------------------
void BiosSetVideoMode(uint16_t ax)
{
    // Bit 7 asks to keep video memory: 0013h sets mode 13h and clears it, 0093h sets 13h without
    // clearing. The trace gets the mode without that bit.
    uint8_t mode = ax & 0x7F;
    TraceEmit(TraceKind::Mode, mode);
    VgaSetMode(mode, !(ax & 0x80));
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

// --- System BIOS -----------------------------------------------------------------------
void BiosWait(uint32_t microseconds)
{
    // The wait is traced even when refused; refused, virtual time stays put and the call returns
    // at once. The cast comes before the multiplication by 1000.
    TraceEmit(TraceKind::Wait, microseconds);
    if (!VpcSettings().biosWaitRefused)
        VpcAdvanceTo(VpcNow() + static_cast<Nanoseconds>(microseconds) * 1000);
}

void VpcSetInteractive(bool interactive) { Interactive = interactive; }

bool BiosKeyAvailable() { return KeyboardHasKey(); }

// Waits as INT 16h does: in a window for a person, headless for the key script.
uint16_t BiosReadKey()
{
    // In a window, time moves one frame at a time. Headless, it jumps to the next timed event
    // while a scripted press is still to come, and the loop checks again. With none left, the run
    // stops with exit code 3.
    while (!KeyboardHasKey()) {
        if (Interactive)
            VpcAdvanceTo(FrameStart(FrameAt(VpcNow()) + 1));
        else if (VpcKeyPending())
            VpcAdvanceTo(VpcNextTimed());
        else
            throw HostStop{3, "The intro waits for a key, but the key script has no key left: add a later --key."};
    }
    return KeyboardTakeKey();
}

uint32_t BiosTickCount()
{
    uint32_t count;
    memcpy(&count, VpcMemory() + BdaTickCount, 4);
    return count;
}

// --- DOS ---------------------------------------------------------------------------------
void DosExit(uint8_t code)
{
    // Traced first; the exception then unwinds to the catch in main, so this never returns.
    TraceEmit(TraceKind::Exit, code);
    throw ProgramEnded{code};
}
