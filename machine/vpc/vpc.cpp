// Powering the virtual PC on: every layer reset, from the clock up.
#include "machine/vpc/vpc.h"

void VpcReset(const VpcConfig& config)
{
    ClockReset();
    MemoryReset();
    InterruptsReset();
    TimerReset(config.startTickCount);
    VgaReset();
    KeyboardReset();
    Opl2Reset(config.oplPresent);
    BoundarySettings settings;
    settings.biosWaitRefused = config.biosWaitRefused;
    settings.oplPresent = config.oplPresent;
    settings.fpuPresent = config.fpuPresent;
    BoundaryReset(settings);
    if (config.startMode != TextMode)
        VgaSetMode(config.startMode, true);
    else if (config.promptScreen)
        DrawPromptScreen();
}
