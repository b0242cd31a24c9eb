// The SDL2 front end: a window that shows the virtual PC's screen at 4:3, its keyboard,
// the clock kept on the wall clock, and the sound through the audio device.
#pragma once
#include <stdint.h>
#include <string>
#include "machine/vpc/picture.h"

// The window's title, and the program's name as people see it.
const char* const WindowName = "pEACH mINT";

// Where the 4:3 picture goes in an output of that many pixels: the largest that
// fits, centred, black around it. With integer scaling its height is a whole number
// of pixels per VGA scan line (400 a frame) whenever the output has room for 400.
PictureRect FitPicture(int outputWidth, int outputHeight, bool integerScaling);

// Opens the window; false with one sentence in `error` when there is no display.
bool WindowOpen(bool integerScaling, std::string& error);
void WindowClose();
// Shows the screen as the VGA scans it out now: what changed since the last time.
void WindowPresent();
// Makes the window the session's screen, keyboard, speaker and clock: at each retrace
// that the display takes, the clock is kept on the wall clock, window events reach the
// PC and the frame is shown.
void WindowAttachToSession();

// --- Ctrl+F5 (save_screen.cpp): where the screen goes and what the title says -------
// The folder for screenshots: "." when the current folder can be written, else the
// absolute XDG_PICTURES_DIR, else HOME's Pictures; empty when there is none.
std::string ScreenshotFolder(bool currentWritable, const char* picturesDir, const char* home);
// The first free FOLDER/peachmint_NNN.png (001 to 999), the folder made if missing;
// empty with one sentence in `problem` when there is none.
std::string FreeScreenshotPath(const std::string& folder, std::string& problem);
// The title while a screenshot's fate is shown: the file saved (by its name alone when
// in the current folder, from ~ when under `home`), or, with `savedPath` empty, why
// none was. Characters beyond Latin-1 show as '?'.
std::string ScreenshotTitle(const std::string& savedPath, const std::string& problem, const char* home);

// --- The inspector's panel (Ctrl+F2) ---------------------------------------------------
// Opens or closes the panel beside the picture (video.cpp).
void WindowTogglePanel();
// The frames the window has shown since the run started, and those it showed late: a
// display refresh or more after their time, the wall clock having run ahead (pace.cpp).
struct ShownFrames {
    int64_t shown, missed;
};
ShownFrames WindowShownFrames();

// --- Between the window's own files ---------------------------------------------------
// Saves the screen as peachmint_NNN.png and shows the outcome in the title.
void WindowSaveScreenshot();
// Puts the window's name back in its title once a screenshot's note has been shown
// for two seconds (save_screen.cpp); called at every pump of events.
void WindowEndTitleNote();
void WindowSetTitle(const std::string& title);
void WindowToggleFullscreen();
// The program's icon at 64 x 64 pixels, 8-bit RGBA, compiled in from the installed
// icon's SVG (the build writes it); icon.cpp hands it to the window.
const int WindowIconSize = 64;
extern const uint8_t WindowIconPixels[WindowIconSize * WindowIconSize * 4];
struct SDL_Window;
void WindowShowIcon(SDL_Window* window);
// Takes every waiting window event (events.cpp); closing the window stops the run.
void WindowPumpEvents();
// A key pressed or released in the window, for the PC or for the window (input.cpp).
struct SDL_KeyboardEvent;
void WindowHandleKey(const SDL_KeyboardEvent& event);
// The display's refreshes a second (video.cpp).
int WindowRefreshHertz();

// The sound device; false with a sentence in `error` when there is none. The sound
// is gathered as it is rendered and sent to the device once a displayed frame.
bool AudioOpen(std::string& error);
void AudioQueue(const int16_t* frames, int count);
void AudioFlush();
void AudioClose();
