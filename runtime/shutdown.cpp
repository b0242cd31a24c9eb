// Ending the process after giving back what the program hooked: a fixed stack of
// end hooks, since the DOS build has no allocator.
#include "runtime/shutdown.h"
#include "machine/machine.h"

static EndHook EndHooks[EndHookLimit];
static uint8_t EndHookCount;

void RemoveEndHook(EndHook hook)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < EndHookCount; i++)
        if (EndHooks[i] != hook)
            EndHooks[kept++] = EndHooks[i];
    EndHookCount = kept;
}

void AddEndHook(EndHook hook)
{
    RemoveEndHook(hook);
    if (EndHookCount < EndHookLimit)
        EndHooks[EndHookCount++] = hook;
}

// Each hook leaves the stack before it runs, so that a hook which ends the
// program itself does not run again.
void EndProgram(uint8_t code)
{
    while (EndHookCount > 0)
        EndHooks[--EndHookCount]();
    DosExit(code);
}
