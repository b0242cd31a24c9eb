// What the DOSBox tests share beyond the harness: the programs they run, the
// host build's end screen to compare with, INTRO.map's addresses, and the
// machine state that STATE.COM saves.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

#include "tests/machine/dos/dosbox_harness.h"
#include "tests/support/commands.h"

#define SKIP_WITHOUT_DOS_TOOLS()                                              \
    do {                                                                      \
        std::string missing = MissingDosTools();                              \
        if (!missing.empty())                                                 \
            GTEST_SKIP() << "not installed: " << missing;                     \
    } while (0)

extern const std::string IntroCom;
// A real-mode helper built beside the tests: DosHelper("STATE") is STATE.COM.
std::string DosHelper(const std::string& name);

// The text screen that the host build leaves at the end of a whole run, the
// credits on it; the DOS build must leave the same. Empty if the host build failed.
const std::vector<uint16_t>& HostEndScreen();
// Why a command's end is not the intro's whole run: its exit code and text screen
// against the host build's; empty when it is.
std::string NotARunThrough(const DosCommandEnd& end);

// The steps of one whole run of the intro: the key ends its graphics stage a second in.
std::vector<DosStep> KeyedRunSteps();

// The address of a symbol in INTRO.map (the unpacked program's offsets); 0 if absent.
unsigned long IntroMapAddress(const std::string& symbol);


// What STATE.COM saves.
struct MachineState {
    uint32_t vectors[256] = {};   // segment high, offset low
    uint16_t keyboardHead = 0, keyboardTail = 0, keyboardStart = 0, keyboardEnd = 0;
    uint16_t largestBlock = 0;    // paragraphs
};
bool ReadMachineState(const std::string& path, MachineState& state);
// How `after` differs from `before` in what a program must leave as it found it:
// every vector, the free memory, and the keyboard buffer's place, which must be
// empty. Its head and tail move on with every key read, so they are compared
// only for being equal. Empty when nothing differs.
std::string StateDifferences(const MachineState& before, const MachineState& after);
