// The inspector as a front end uses it: a log that follows the machine in use from
// its power-on, and the panel of that machine drawn when it changed.
#pragma once
#include "inspector/panel.h"

struct Inspector {
    RunLog log;
    PanelModel shown; // the model last drawn
    bool drawn;
    uint32_t pixels[PanelWidth * PanelHeight]; // the panel, 0xRRGGBB
};

// Follows the machine in use from now on: call it right after each power-on (after
// SessionStart), which forgets every watcher. `inspector` must outlive the run.
void InspectorWatch(Inspector& inspector);
// Makes the panel of the machine in use now, with the song's place and `facts`, and
// draws it into inspector.pixels if it differs from the one drawn last; true when it
// was drawn.
bool InspectorDraw(Inspector& inspector, const RunFacts& facts);
