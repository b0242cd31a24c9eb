// Ctrl+F5 in the window: the screen saved beside the program, as DOSBox does.
#include <stdio.h>
#include <unistd.h>
#include <string>
#include "native/files/screenshot.h"
#include "native/window/window.h"

void WindowSaveScreenshot()
{
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    std::string folder = ".";
    if (length > 0) {
        folder.assign(program, static_cast<size_t>(length));
        folder.resize(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));
    }
    for (int number = 1; number <= 999; number++) {
        char path[64];
        snprintf(path, sizeof path, "/peachmint_%03d.png", number);
        std::string file = folder + path;
        if (access(file.c_str(), F_OK) == 0)
            continue;
        std::string problem;
        if (SaveScreenshot(file, problem))
            fprintf(stderr, "intro: saved the screen as %s\n", file.c_str());
        else
            fprintf(stderr, "intro: %s\n", problem.c_str());
        return;
    }
    fprintf(stderr, "intro: no free screenshot name left in %s\n", folder.c_str());
}

