// The SDL2 front end: a window that shows the virtual PC's screen at 4:3, its keyboard,
// the clock kept on the wall clock, and the sound through the audio device.
#pragma once
#include <stdint.h>
#include <string>

// Opens the window; false with one sentence in `error` when there is no display.
bool WindowOpen(std::string& error);
void WindowClose();
// Shows the screen as the VGA scans it out now.
void WindowPresent();
// Keeps virtual time on the wall clock and hands window events to the virtual PC.
// Closing the window stops the program (HostStop with exit code 0).
void WindowPace();
// After the program: the DOS prompt under the last line and any keys still typed,
// shown until a key or the close button.
void WindowShowPromptUntilKey(const char* prompt);

// The sound device; false with a sentence in `error` when there is none.
bool AudioOpen(std::string& error);
void AudioQueue(const int16_t* frames, int count);
void AudioClose();
