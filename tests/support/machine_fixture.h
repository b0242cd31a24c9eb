// Test support: a fresh virtual PC with the trace captured, and helpers to run
// shared code on it until the program ends.
#pragma once
#include <gtest/gtest.h>
#include <vector>
#include "machine/vpc/trace.h"
#include "machine/vpc/vpc.h"
#include "session/session.h"
#include "tests/support/test_machine.h"

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { StartMachine(VpcConfig{}); }
    void StartMachine(const VpcConfig& config)
    {
        VpcPowerOn(TestMachine(), config);
        // No person at the keyboard: a key read waits for the scripted keys.
        VpcSetKeyWait(WaitForScriptedKey);
        VpcClearTrace();
        VpcCaptureTrace(true);
    }
};

// Runs `body` until it ends the program; the exit code, or -1 if it returned.
template <typename Body>
int RunToExit(Body body)
{
    try {
        body();
    } catch (const ProgramEnded& end) {
        return end.code;
    }
    return -1;
}

// The captured events of one kind.
inline std::vector<TraceEvent> EventsOf(TraceKind kind)
{
    std::vector<TraceEvent> found;
    for (const TraceEvent& event : VpcTraceEvents())
        if (event.kind == kind)
            found.push_back(event);
    return found;
}
