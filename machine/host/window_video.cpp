// The window: the screen at 4:3 as on a CRT, letterboxed in any window size, shown at
// most once a display refresh with vsync, and the virtual clock paced to the wall clock.
#include <SDL.h>
#include <stdio.h>
#include <unistd.h>
#include "machine/host/screen_files.h"
#include "machine/host/vpc.h"
#include "machine/host/window.h"

static SDL_Window* Window;
static SDL_Renderer* Renderer;
static SDL_Texture* Texture;
static int TextureWidth, TextureHeight;
static bool IntegerScaling;
static uint64_t WallStart; // performance counter at virtual time 0
static Nanoseconds VirtualStart;
static uint64_t RefreshPeriod; // performance counts per display refresh
static uint64_t NextRefresh;   // when the display takes its next picture

void WindowHandleEvent(const SDL_Event& event); // window_input.cpp

// A VGA sends 400 scan lines a frame in every mode the intro uses (mode 13h doubles
// each of its 200 rows), so whole pixels per scan line keep every row the same height.
const int ScanLines = 400;

PictureRect FitPicture(int outputWidth, int outputHeight, bool integerScaling)
{
    PictureRect rect;
    if (outputWidth * 3 >= outputHeight * 4) {
        rect.height = outputHeight;
        rect.width = (outputHeight * 4 + 1) / 3;
    } else {
        rect.width = outputWidth;
        rect.height = (outputWidth * 3 + 2) / 4;
    }
    int lines = rect.height / ScanLines;
    if (integerScaling && lines >= 1) {
        rect.height = lines * ScanLines;
        rect.width = (rect.height * 4 + 1) / 3;
    }
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

// The display's refresh period; 60 Hz when the system does not say.
static void MeasureRefresh()
{
    SDL_DisplayMode mode;
    int hertz = 60;
    if (SDL_GetWindowDisplayMode(Window, &mode) == 0 && mode.refresh_rate > 0)
        hertz = mode.refresh_rate;
    RefreshPeriod = SDL_GetPerformanceFrequency() / hertz;
}

// With no display SDL falls back to its invisible offscreen driver, where the intro
// would run unseen and wait for a key forever: only drivers that show something are
// tried, unless SDL_VIDEODRIVER names one. Wayland is left out where no compositor
// can be (libwayland would print a complaint of its own).
static void ChooseVideoDrivers()
{
    if (SDL_getenv("SDL_VIDEODRIVER"))
        return;
    bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

bool WindowOpen(bool integerScaling, std::string& error)
{
    ChooseVideoDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "No display to open a window on (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        return false;
    }
    IntegerScaling = integerScaling;
    // The largest picture that leaves a margin on the desktop decides the window's size.
    SDL_DisplayMode desktop;
    PictureRect size = {0, 0, 640, 480};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.h * 9 / 10 >= ScanLines)
        size = FitPicture(desktop.w * 9 / 10, desktop.h * 9 / 10, integerScaling);
    Window = SDL_CreateWindow("pEACH mINT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (Window) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!Renderer)
            Renderer = SDL_CreateRenderer(Window, -1, 0);
    }
    if (!Window || !Renderer) {
        error = "Cannot open a window (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        WindowClose();
        return false;
    }
    SDL_SetWindowMinimumSize(Window, 320, 240);
    MeasureRefresh();
    WallStart = SDL_GetPerformanceCounter();
    NextRefresh = WallStart;
    VirtualStart = VpcNow();
    return true;
}

void WindowClose()
{
    if (Texture)
        SDL_DestroyTexture(Texture);
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    if (Window)
        SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The VGA makes 70 frames a second and most displays show 60: a frame goes out only
// when the display is due for a new picture, so that a vsynced present never holds
// the clock back. A display at 70 Hz or more shows every frame.
static bool DisplayWantsFrame()
{
    uint64_t now = SDL_GetPerformanceCounter();
    if (now + RefreshPeriod / 2 < NextRefresh)
        return false;
    NextRefresh = now > NextRefresh + RefreshPeriod ? now + RefreshPeriod : NextRefresh + RefreshPeriod;
    return true;
}

void WindowPresent()
{
    // Nothing to show in a hidden window; the clock goes on in WindowPace.
    if (SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
        return;
    if (!DisplayWantsFrame())
        return;
    static uint32_t pixels[640 * 400];
    int width, height;
    VpcRenderScreen(pixels, width, height);
    if (!Texture || width != TextureWidth || height != TextureHeight) {
        if (Texture)
            SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        TextureWidth = width;
        TextureHeight = height;
    }
    SDL_UpdateTexture(Texture, nullptr, pixels, width * 4);
    int outputWidth, outputHeight;
    SDL_GetRendererOutputSize(Renderer, &outputWidth, &outputHeight);
    PictureRect rect = FitPicture(outputWidth, outputHeight, IntegerScaling);
    SDL_Rect target = {rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, &target);
    SDL_RenderPresent(Renderer);
}

void WindowToggleFullscreen()
{
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    MeasureRefresh();
}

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
        if (SaveScreenshot(file))
            fprintf(stderr, "intro: saved the screen as %s\n", file.c_str());
        else
            fprintf(stderr, "intro: cannot write the screenshot %s\n", file.c_str());
        return;
    }
    fprintf(stderr, "intro: no free screenshot name left in %s\n", folder.c_str());
}

void WindowPace()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        WindowHandleEvent(event);
    uint64_t frequency = SDL_GetPerformanceFrequency();
    for (;;) {
        uint64_t elapsed = SDL_GetPerformanceCounter() - WallStart;
        Nanoseconds wall = static_cast<Nanoseconds>(static_cast<__int128>(elapsed) * NsPerSecond / frequency);
        Nanoseconds ahead = (VpcNow() - VirtualStart) - wall;
        if (ahead <= 0)
            break;
        SDL_Delay(static_cast<uint32_t>(ahead / NsPerMs) + 1 > 5 ? 5 : static_cast<uint32_t>(ahead / NsPerMs) + 1);
        while (SDL_PollEvent(&event))
            WindowHandleEvent(event);
    }
}
