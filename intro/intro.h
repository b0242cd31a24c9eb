// The intro's stage order.
#pragma once
#include "video/fade.h"

// The colours on the screen, carried into each of the two fades.
extern Palette WorkPalette;

// Runs every stage in order and ends the process with exit code 0.
[[noreturn]] void IntroMain();
