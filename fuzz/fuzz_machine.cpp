// The machine boundary for the fuzz target: only what the player and the chip
// writes use, kept in a few variables and checked rather than emulated.
#include "fuzz/fuzz_machine.h"
#include "machine/opl2_registers.h"

FuzzMachineState FuzzMachine;

const uint8_t UserTickVector = 0x1C;
// The BIOS's IRET and the program's entry for 1Ch, as two distinct addresses.
const FarPtr BiosIret = {0xFF53, 0xF000};
const FarPtr ProgramTickEntry = {0xE000, 0x1000};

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
