// Ending the process after giving back what the program hooked.
#include "runtime/shutdown.h"
#include "machine/machine.h"
#include "runtime/console.h"

static ShutdownHook Hook;

void SetShutdownHook(ShutdownHook hook) { Hook = hook; }

void EndProgram(uint8_t code)
{
    ShutdownHook hook = Hook;
    Hook = 0;
    if (hook)
        hook();
    ConsoleDone();
    DosExit(code);
}
