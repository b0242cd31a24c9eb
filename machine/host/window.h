// The SDL2 front end: a window that shows the virtual PC's screen at 4:3, its keyboard,
// the clock kept on the wall clock, and the sound through the audio device.
#pragma once
#include <stdint.h>
#include <string>

// Where the 4:3 picture goes in an output of that many pixels: the largest that
// fits, centred, black around it. With integer scaling its height is a whole number
// of pixels per VGA scan line (400 a frame) whenever the output has room for 400.
struct PictureRect {
    int x, y, width, height;
};
PictureRect FitPicture(int outputWidth, int outputHeight, bool integerScaling);

// Opens the window; false with one sentence in `error` when there is no display.
bool WindowOpen(bool integerScaling, std::string& error);
void WindowClose();
// Shows the screen as the VGA scans it out now, when the display is due a picture.
void WindowPresent();
// Saves the screen through SaveScreenshot beside the program as peachmint_NNN.png.
void WindowSaveScreenshot();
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
