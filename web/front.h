// The web front end's parts: the picture, the sound and the pacing.
#pragma once
#include <stdint.h>

// Renders the screen as the VGA shows it now into the picture kept for the page.
void DrawScreen();
// Puts the last picture drawn on the canvas.
void ShowScreen();

// Keeps the OPL2's output until FlushSound hands it to the page.
void QueueSound(const int16_t* frames, int count);
void FlushSound();

// Shows the screen as it is and sleeps until the page starts the run (on a click:
// browsers start sound only after a gesture), then paces the virtual clock on the
// page's clock from then on.
void StartOnClick();
// Stops the run where it is and holds its picture, for good.
void HoldPicture();
