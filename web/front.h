// The web front end's parts: the picture, the sound and the pacing.
#pragma once
#include <stdint.h>

// Renders the screen as the VGA shows it now into the picture kept for the page,
// noting the rows that changed since the last one shown.
void DrawScreen();
// Puts the rows of the last picture drawn that changed on the canvas.
void ShowScreen();
// The next picture shown is put on the canvas whole.
void ForgetShownScreen();

// The inspector follows the run just started, from its power-on.
void WatchRun();
// Draws the inspector's panel while the page shows it, and hands the page the rows
// that changed, for the picture of now.
void ShowPanel();

// Keeps the OPL2's output until FlushSound hands it to the page.
void QueueSound(const int16_t* frames, int count);
void FlushSound();
// The next sound handed over is the first of a run.
void ResetSound();

// Shows the screen as it is and sleeps until the page starts the run (the first on
// a click: browsers start sound only after a gesture), then keeps the virtual clock
// ahead of the page's clock from then on.
void StartPacing();
// Stops the run where it is and holds its picture, for good.
void HoldPicture(int64_t);

// A key event from the page (a WebTakeKey event for the key of KeyboardEvent.code
// `code`) reaches the PC by the PC keys' table, as the window's keys do.
void PressPageKey(int event, const char* code);
// The KeyboardEvent.code of every key the PC has, separated by blanks.
const char* PageKeyCodes();
