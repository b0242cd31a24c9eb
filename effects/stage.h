// The graphics stage as the intro runs it: the screen the effect starts on, and
// the effect with the intro's ribbons. The intro, the benchmarks and the tests
// all set the stage up here, so that they show and measure the same picture.
#pragma once
#include "effects/effect.h"

// Table steps per ribbon point of the intro's ribbons.
const RibbonStrides StageStrides = {4, 2, 2, 4};

// Mode 13h, the ROM font, the sine tables, the logo palette in the DAC and the
// logo drawn at (LogoX, LogoY).
void SetUpGraphicsStage();
// Runs the effect with StageStrides until the keyboard port changes, then the wipe.
void RunStageEffect();
