// libFuzzer target: arbitrary bytes go to the module check that hscplay runs, and
// every module it accepts is played for a few thousand ticks. The player must stay
// inside the module (AddressSanitizer watches an allocation of exactly its size),
// play only patterns the module stores, touch nothing but the OPL2 and the user
// tick, and give the tick back when it stops.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "music/music.h"
#include "tools/hsc_check.h"

// About 165 s of music at the start speed, far enough to pass every position of
// the order list; a tick costs some 500 port accesses at most.
const int PlayedTicks = 3000;
const size_t MaxModuleSize = PatternsOffset + 128 * PatternSize;

[[noreturn]] static void Fault(const char* what, int tick)
{
    fprintf(stderr, "module_fuzzer: %s (tick %d)\n", what, tick);
    abort();
}

// CheckPlayerState - where the player stands must be a place the check vetted.
static void CheckPlayerState(const std::vector<uint8_t>& module, size_t patterns, int tick)
{
    uint8_t position = MusicOrderPosition();
    if (position >= OrderListLength)
        Fault("the order position left the order list", tick);
    uint8_t entry = module[OrderListOffset + position];
    if (entry & OrderJump)
        Fault("the player stands on a jump byte", tick);
    if (entry >= patterns)
        Fault("the player is about to play a pattern the module does not store", tick);
    if (MusicRow() >= PatternRows)
        Fault("the row left the pattern", tick);
    if (FuzzMachine.strayAccess)
        Fault("the player touched a port or vector other than the OPL2's and 1Ch", tick);
    if (FuzzMachine.badRegister)
        Fault("the player wrote an OPL2 register that does not exist", tick);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxModuleSize)
        return 0;
    // Exactly the module's bytes: a read past its end is a heap overflow.
    std::vector<uint8_t> module(data, data + size);
    std::string fault = CheckModule(module);
    if (!fault.empty())
        return 0;
    size_t patterns = (size - PatternsOffset) / PatternSize;

    FuzzMachineReset();
    MusicStart(module.data());
    // Silencing the chip clears every index from 20h to DFh, gaps included; the
    // rows must write only registers that exist.
    FuzzMachine.badRegister = false;
    CheckPlayerState(module, patterns, 0);
    for (int tick = 1; tick <= PlayedTicks; tick++) {
        if (tick == PlayedTicks - 100)
            MusicFade();
        FuzzMachineTick();
        CheckPlayerState(module, patterns, tick);
    }
    MusicStop();
    if (!FuzzTickVectorIsBios())
        Fault("MusicStop left the user tick vector changed", PlayedTicks);
    if (FuzzMachine.strayAccess)
        Fault("stopping touched a port or vector other than the OPL2's and 1Ch", PlayedTicks);
    return 0;
}
