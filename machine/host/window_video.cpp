// The window: the screen scaled to 4:3 as on a CRT, Alt+Enter for fullscreen, and
// the virtual clock paced to the wall clock.
#include <SDL.h>
#include "machine/host/vpc.h"
#include "machine/host/window.h"

static SDL_Window* Window;
static SDL_Renderer* Renderer;
static SDL_Texture* Texture;
static int TextureWidth, TextureHeight;
static uint64_t WallStart; // performance counter at virtual time 0
static Nanoseconds VirtualStart;

void WindowHandleEvent(const SDL_Event& event); // window_input.cpp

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

bool WindowOpen(std::string& error)
{
    ChooseVideoDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "No display to open a window on (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        return false;
    }
    // The largest whole multiple of 640x480 that leaves a margin on the desktop.
    SDL_DisplayMode desktop;
    int scale = 1;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        while (640 * (scale + 1) <= desktop.w * 9 / 10 && 480 * (scale + 1) <= desktop.h * 9 / 10)
            scale++;
    Window = SDL_CreateWindow("pEACH mINT", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                              480 * scale, SDL_WINDOW_RESIZABLE);
    if (Window)
        Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (!Window || !Renderer) {
        error = "Cannot open a window (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        WindowClose();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(Renderer, 640, 480);
    WallStart = SDL_GetPerformanceCounter();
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

void WindowPresent()
{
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
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, nullptr);
    SDL_RenderPresent(Renderer);
}

void WindowToggleFullscreen()
{
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
