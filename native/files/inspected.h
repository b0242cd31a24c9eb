// The screen beside the inspector's panel, as a headless run's files show it with
// --inspect: the picture in the VGA's 640x400 dots (mode 13h's pixels doubled), the
// panel to its right, the two at 2:1.
#pragma once
#include <stdint.h>
#include "inspector/inspector.h"

const int InspectedWidth = 640 + PanelWidth;
const int InspectedHeight = 400;

// The inspector that follows the run: watched from the session's start by whoever
// shows it (InspectorWatch), drawn by the files and the window.
extern Inspector RunInspector;

// The screen now and the panel, 0xRRGGBB, InspectedWidth x InspectedHeight. A file
// shows every frame and has no pointer: the panel's facts are the retraces so far,
// none missed and no index pointed at.
void RenderInspected(uint32_t* pixels);
// The screen as a file shows it: with the panel (RenderInspected) when `inspected`,
// else as the monitor shows it (VpcRenderScreen). `pixels` holds either.
void RenderFileScreen(uint32_t* pixels, int& width, int& height, bool inspected);
