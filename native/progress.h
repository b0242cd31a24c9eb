// A headless run's progress on the terminal: how far the intro has come and how fast.
#pragma once

// Shows the line on standard error while the run lasts longer than a second, when
// standard error is a terminal; nothing otherwise.
void ShowProgressOnTerminal();
