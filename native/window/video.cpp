// The window: the screen at 4:3 as on a CRT, letterboxed in any window size, shown at
// most once a display refresh with vsync, and the virtual clock paced to the wall clock.
#include <SDL.h>
#include <algorithm>
#include <string.h>
#include <stdio.h>
#include <unistd.h>
#include "machine/vpc/vpc.h"
#include "native/window/window.h"

static SDL_Window* Window;
static SDL_Renderer* Renderer;
static SDL_Texture* Texture;
static int TextureWidth, TextureHeight;
static bool IntegerScaling;
static uint64_t RefreshPeriod; // performance counts per display refresh
static uint64_t NextRefresh;   // when the display takes its next picture

// The screen as last shown, and for each of its rows the columns that changed since.
static uint32_t Shown[640 * 400];
static int ShownWidth, ShownHeight;
struct ColumnSpan {
    int first, last; // none changed when last < first
};
static ColumnSpan Changes[400];
static bool RedrawAll = true; // the window lost its picture or changed size

static SDL_Surface* Surface; // the window's pixels as last drawn into
static int SurfaceWidth, SurfaceHeight;
static uint16_t SourceColumn[8192]; // picture column of each window column
static int SourceColumns;           // window columns of the picture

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
    // SIGINT and SIGTERM are the program's to handle, not turned into a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_getenv("SDL_VIDEODRIVER"))
        return;
    bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// Whether the renderer draws on a graphics card. SDL's own software renderer and a
// GL drawn by the processor (Mesa's llvmpipe, as under Xvfb) scale the whole window
// every frame, many times the cost of drawing only what changed.
static bool GpuRenders()
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(Renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return false;
    if (SDL_strncmp(info.name, "opengl", 6) != 0)
        return true;
    typedef const unsigned char* (*GetString)(unsigned int);
    GetString getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr; // GL_RENDERER
    if (!name)
        return true;
    for (const char* software : {"llvmpipe", "softpipe", "Software", "swrast"})
        if (SDL_strstr(name, software))
            return false;
    return true;
}

// Drops the renderer for the window's own pixels when they are 32 bits deep.
static void UseWindowPixels()
{
    SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface || surface->format->BytesPerPixel != 4)
        Renderer = SDL_CreateRenderer(Window, -1, 0);
}

// The window's pixels are lost when it is uncovered, shown again or resized.
static int WatchWindow(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT &&
        (event->window.event == SDL_WINDOWEVENT_EXPOSED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         event->window.event == SDL_WINDOWEVENT_SHOWN || event->window.event == SDL_WINDOWEVENT_RESTORED))
        RedrawAll = true;
    return 0;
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
    // The window's own pixels, when used, are the display's memory, not a renderer's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (Window) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!Renderer)
            Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (Renderer && !GpuRenders())
            UseWindowPixels();
    }
    if (!Window || (!Renderer && !SDL_GetWindowSurface(Window))) {
        error = "Cannot open a window (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        WindowClose();
        return false;
    }
    SDL_AddEventWatch(WatchWindow, nullptr);
    RedrawAll = true;
    Surface = nullptr;
    SDL_SetWindowMinimumSize(Window, 320, 240);
    MeasureRefresh();
    NextRefresh = SDL_GetPerformanceCounter();
    return true;
}

void WindowClose()
{
    SDL_DelEventWatch(WatchWindow, nullptr);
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

// What the picture is made of: the mode, the DAC, the video memory on show and, in
// text mode, the cursor and the blink phases. When these are what they were at the
// last frame, the picture is too, and it is neither rendered nor compared.
struct ScreenInputs {
    uint8_t mode;
    DacColor dac[256];
    uint8_t memory[320 * 200];
    int cursorColumn, cursorRow, blinkPhase;
};

static bool SameInputsAsLastFrame()
{
    static ScreenInputs last, now;
    now.mode = VpcVideoMode();
    for (int i = 0; i < 256; i++)
        now.dac[i] = VpcDac(static_cast<uint8_t>(i));
    if (now.mode == GraphicsMode) {
        memcpy(now.memory, VpcFrameBuffer(), sizeof now.memory);
    } else {
        memcpy(now.memory, VpcMemory() + TextAddress, TextColumns * TextRows * 2);
        now.cursorColumn = VpcCursorColumn();
        now.cursorRow = VpcCursorRow();
        int64_t frame = FrameAt(VpcNow());
        now.blinkPhase = static_cast<int>((frame / 8) % 2 + 2 * ((frame / 16) % 2));
    }
    bool same = memcmp(&now, &last, sizeof now) == 0;
    last = now;
    return same;
}

// Takes the screen just rendered; false when it is the picture already shown.
static bool TakeChanges(const uint32_t* pixels, int width, int height)
{
    bool all = RedrawAll || width != ShownWidth || height != ShownHeight;
    ShownWidth = width;
    ShownHeight = height;
    bool any = false;
    for (int y = 0; y < height; y++) {
        const uint32_t* in = pixels + y * width;
        uint32_t* out = Shown + y * width;
        int first = 0, last = width - 1;
        if (!all) {
            while (first < width && in[first] == out[first])
                first++;
            while (last >= first && in[last] == out[last])
                last--;
        }
        for (int x = first; x <= last; x++)
            out[x] = in[x];
        Changes[y] = {first, last};
        any = any || first <= last;
    }
    return any || all;
}

// The GPU scales: the whole picture goes up as a texture, then is drawn letterboxed.
static void PresentTexture(int width, int height)
{
    if (!Texture || width != TextureWidth || height != TextureHeight) {
        if (Texture)
            SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        TextureWidth = width;
        TextureHeight = height;
    }
    SDL_UpdateTexture(Texture, nullptr, Shown, width * 4);
    int outputWidth, outputHeight;
    SDL_GetRendererOutputSize(Renderer, &outputWidth, &outputHeight);
    PictureRect rect = FitPicture(outputWidth, outputHeight, IntegerScaling);
    SDL_Rect target = {rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, &target);
    SDL_RenderPresent(Renderer);
}

// Without a GPU the program scales into the window's own pixels: each picture row is
// widened once and copied to the window rows it covers, and only the rows and columns
// that changed are drawn and sent to the display.
// The first window row (or column) showing picture row `line` of `lines` in `span` rows.
static int FirstOutput(int line, int lines, int span) { return (line * span + lines - 1) / lines; }

static uint32_t SurfacePixel(uint32_t rgb, const SDL_PixelFormat* format)
{
    return ((rgb >> 16 & 0xFF) << format->Rshift) | ((rgb >> 8 & 0xFF) << format->Gshift) |
           ((rgb & 0xFF) << format->Bshift);
}

static void PresentScaled(int width, int height)
{
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface)
        return;
    PictureRect rect = FitPicture(surface->w, surface->h, IntegerScaling);
    if (rect.width > static_cast<int>(sizeof SourceColumn / sizeof SourceColumn[0]))
        rect.width = sizeof SourceColumn / sizeof SourceColumn[0];
    bool full = surface != Surface || surface->w != SurfaceWidth || surface->h != SurfaceHeight ||
                SourceColumns != rect.width || RedrawAll;
    if (full) {
        Surface = surface;
        SurfaceWidth = surface->w;
        SurfaceHeight = surface->h;
        SourceColumns = rect.width;
        for (int x = 0; x < rect.width; x++)
            SourceColumn[x] = static_cast<uint16_t>(x * width / rect.width);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    const SDL_PixelFormat* format = surface->format;
    bool sameLayout = format->Rshift == 16 && format->Gshift == 8 && format->Bshift == 0;
    static SDL_Rect changed[400];
    int count = 0;
    for (int y = 0; y < height;) {
        if (!full && Changes[y].last < Changes[y].first) {
            y++;
            continue;
        }
        // A run of changed picture rows becomes one rectangle of the window.
        int top = y, first = full ? 0 : Changes[y].first, last = full ? width - 1 : Changes[y].last;
        for (; y < height && (full || Changes[y].first <= Changes[y].last); y++) {
            int from = full ? 0 : Changes[y].first, to = full ? width - 1 : Changes[y].last;
            first = from < first ? from : first;
            last = to > last ? to : last;
            int left = FirstOutput(from, width, rect.width), right = FirstOutput(to + 1, width, rect.width);
            int row = FirstOutput(y, height, rect.height), end = FirstOutput(y + 1, height, rect.height);
            const uint32_t* in = Shown + y * width;
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                        (rect.y + row) * surface->pitch) + rect.x;
            for (int x = left; x < right; x++)
                out[x] = sameLayout ? in[SourceColumn[x]] : SurfacePixel(in[SourceColumn[x]], format);
            for (int copy = row + 1; copy < end; copy++)
                SDL_memcpy(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                       (rect.y + copy) * surface->pitch) + rect.x + left,
                           out + left, (right - left) * 4);
        }
        int left = FirstOutput(first, width, rect.width), right = FirstOutput(last + 1, width, rect.width);
        int row = FirstOutput(top, height, rect.height), end = FirstOutput(y, height, rect.height);
        changed[count++] = {rect.x + left, rect.y + row, right - left, end - row};
    }
    if (full)
        SDL_UpdateWindowSurface(Window);
    else if (count > 0)
        SDL_UpdateWindowSurfaceRects(Window, changed, count);
}

void WindowPresent()
{
    // Nothing to show in a hidden window; the clock goes on in WindowPace.
    if (SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
        return;
    if (!DisplayWantsFrame())
        return;
    if (SameInputsAsLastFrame() && !RedrawAll)
        return;
    static uint32_t pixels[640 * 400];
    int width, height;
    VpcRenderScreen(pixels, width, height);
    bool resized = width * height != ShownWidth * ShownHeight;
    if (!TakeChanges(pixels, width, height))
        return;
    RedrawAll = RedrawAll || resized;
    if (Renderer)
        PresentTexture(width, height);
    else
        PresentScaled(width, height);
    RedrawAll = false;
}

void WindowToggleFullscreen()
{
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    MeasureRefresh();
}

