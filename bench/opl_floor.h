// The floor under the host program's CPU use: the FM core alone.
#pragma once
#include <string>

// CPU seconds that the FM core alone takes to render the first `seconds` of the
// OPL2 writes in a headless trace, a VGA frame of sound at a time when the wall
// clock reaches it, as the window renders it; negative without a trace.
double OplFloorSeconds(const std::string& tracePath, double seconds);
