// The graphics stage as the intro runs it.
#include "effects/stage.h"
#include "effects/logo.h"
#include "effects/scroller.h"
#include "effects/wave.h"
#include "video/vga.h"

void SetUpGraphicsStage()
{
    SetVideoMode(0x13);
    // RunEffect's scroller reads its glyphs through RomFont.
    FetchRomFont();
    BuildSineTables();
    // Must precede ShowLogoPalette, since an earlier run's colour pulse may have left entry 201
    // dimmed in LogoPalette.
    ResetScrollerColor();
    ShowLogoPalette();
    DrawLogo(LogoX, LogoY);
}

void RunStageEffect()
{
    RunEffect(StageStrides.StrideXA, StageStrides.StrideXB, StageStrides.StrideYA, StageStrides.StrideYB);
}
