// The machine boundary for the fuzz target: only what the player and the chip
// writes use, kept in a few variables and checked rather than emulated.
#include "fuzz/fuzz_machine.h"

FuzzMachineState FuzzMachine;

const uint16_t OplIndexPort = 0x388;
const uint16_t OplDataPort = 0x389;
const uint8_t UserTickVector = 0x1C;
// The BIOS's IRET and the program's entry for 1Ch, as two distinct addresses.
const FarPtr BiosIret = {0xFF53, 0xF000};
const FarPtr ProgramTickEntry = {0xE000, 0x1000};

// OplRegisterExists - the YM3812's register map: test, timers, note select,
// then per operator 20h-35h, 40h-55h, 60h-75h, 80h-95h, E0h-F5h (operators sit
// at offsets 00h-05h, 08h-0Dh, 10h-15h), per channel A0h-A8h, B0h-B8h, C0h-C8h,
// and BDh for rhythm.
static bool OplRegisterExists(uint8_t reg)
{
    if (reg == 0x01 || reg == 0x02 || reg == 0x03 || reg == 0x04 || reg == 0x08 || reg == 0xBD)
        return true;
    uint8_t group = reg & 0xE0, offset = reg & 0x1F;
    bool operatorGroup = group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0;
    if (operatorGroup)
        return offset <= 0x15 && (offset & 7) <= 5;
    return (reg >= 0xA0 && reg <= 0xA8) || (reg >= 0xB0 && reg <= 0xB8) || (reg >= 0xC0 && reg <= 0xC8);
}

static bool SameAddress(FarPtr a, FarPtr b) { return a.segment == b.segment && a.offset == b.offset; }

void FuzzMachineReset()
{
    FuzzMachine = FuzzMachineState{};
    FuzzMachine.tickVector = BiosIret;
}

void FuzzMachineTick()
{
    if (SameAddress(FuzzMachine.tickVector, ProgramTickEntry) && FuzzMachine.tickHandler)
        FuzzMachine.tickHandler();
}

bool FuzzTickVectorIsBios() { return SameAddress(FuzzMachine.tickVector, BiosIret); }

uint8_t PortIn(uint16_t port)
{
    if (port != OplIndexPort)
        FuzzMachine.strayAccess = true;
    return 0;
}

void PortOut(uint16_t port, uint8_t value)
{
    if (port == OplIndexPort)
        FuzzMachine.oplIndex = value;
    else if (port == OplDataPort)
        FuzzMachine.badRegister |= !OplRegisterExists(FuzzMachine.oplIndex);
    else
        FuzzMachine.strayAccess = true;
}

FarPtr DosGetVector(uint8_t number)
{
    if (number != UserTickVector)
        FuzzMachine.strayAccess = true;
    return FuzzMachine.tickVector;
}

void DosSetVector(uint8_t number, FarPtr vector)
{
    if (number != UserTickVector)
        FuzzMachine.strayAccess = true;
    FuzzMachine.tickVector = vector;
}

FarPtr InterruptEntry(uint8_t number, InterruptHandler handler)
{
    if (number != UserTickVector)
        FuzzMachine.strayAccess = true;
    FuzzMachine.tickHandler = handler;
    return ProgramTickEntry;
}
