// Ctrl+F5 in the window: the screen saved as peachmint_NNN.png in the current folder,
// or in the pictures folder when the current one cannot be written (an installed
// program started from a menu runs in / or in a read-only place), and what became of
// it shown in the window's title for two seconds: stderr is seen by no one there.
#include <SDL.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include "native/files/screenshot.h"
#include "native/window/window.h"

static const Uint64 NoteMilliseconds = 2000;
// When the title goes back to the window's name; 0 while it shows just that.
static Uint64 NoteEnds;

static bool Absolute(const char* path) { return path && path[0] == '/'; }

std::string ScreenshotFolder(bool currentWritable, const char* picturesDir, const char* home)
{
    if (currentWritable)
        return ".";
    // As with every XDG folder, a relative path is no path at all.
    if (Absolute(picturesDir))
        return picturesDir;
    if (!Absolute(home))
        return "";
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return (folder == "/" ? "" : folder) + "/Pictures";
}

std::string FreeScreenshotPath(const std::string& folder, std::string& problem)
{
    if (folder.empty()) {
        problem = "No folder to save it in: the current one cannot be written, and neither XDG_PICTURES_DIR nor HOME names one.";
        return "";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        problem = "Could not make the folder '" + folder + "': " + error.message() + ".";
        return "";
    }
    for (int number = 1; number <= 999; number++) {
        char name[32];
        snprintf(name, sizeof name, "/peachmint_%03d.png", number);
        std::string path = folder + name;
        if (access(path.c_str(), F_OK) != 0)
            return path;
    }
    problem = "No free screenshot name left in '" + folder + "'.";
    return "";
}

// SDL's X11 driver sets no title with a character beyond Latin-1 in a program that
// keeps the C locale, as this one does: such characters become '?', and the rest of
// the note is still seen.
static std::string LatinOnly(const std::string& text)
{
    std::string kept;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char lead = text[i];
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 1 || (length == 2 && lead <= 0xC3))
            kept += text.substr(i, length);
        else
            kept += '?';
        i += length - 1;
    }
    return kept;
}

std::string ScreenshotTitle(const std::string& savedPath, const std::string& problem, const char* home)
{
    if (savedPath.empty())
        return LatinOnly(std::string(WindowName) + " - screenshot not saved: " + problem);
    std::string shown = savedPath;
    size_t homeLength = Absolute(home) ? strlen(home) : 0;
    if (shown.compare(0, 2, "./") == 0)
        shown.erase(0, 2);
    else if (homeLength > 1 && shown.compare(0, homeLength, home) == 0 && shown[homeLength] == '/')
        shown.replace(0, homeLength, "~");
    return LatinOnly(std::string(WindowName) + " - saved " + shown);
}

void WindowSaveScreenshot()
{
    std::string problem;
    std::string path = FreeScreenshotPath(
        ScreenshotFolder(access(".", W_OK | X_OK) == 0, getenv("XDG_PICTURES_DIR"), getenv("HOME")), problem);
    if (!path.empty() && !SaveScreenshot(path, problem))
        path.clear();
    if (path.empty())
        fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
    else
        fprintf(stderr, "%s: saved the screen as %s\n", program_invocation_short_name, path.c_str());
    WindowSetTitle(ScreenshotTitle(path, problem, getenv("HOME")));
    NoteEnds = SDL_GetTicks64() + NoteMilliseconds;
}

void WindowEndTitleNote()
{
    if (NoteEnds && SDL_GetTicks64() >= NoteEnds) {
        WindowSetTitle(WindowName);
        NoteEnds = 0;
    }
}
