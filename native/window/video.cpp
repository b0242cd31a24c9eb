// The window: the screen at 4:3 as on a CRT, letterboxed in any window size, drawn by
// a graphics card with vsync where there is one, else into the window's own pixels.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>
#include "machine/vpc/picture.h"
#include "machine/vpc/vpc.h"
#include "native/files/inspected.h"
#include "native/window/panel.h"
#include "native/window/window.h"
#include "native/window/x11_pixels.h"

static SDL_Window* Window;
static SDL_Renderer* Renderer;
static SDL_Texture* Texture;
static int TextureWidth, TextureHeight;
static bool IntegerScaling;
static int RefreshHertz;
static bool OwnX11Pixels; // x11_pixels.cpp has the window's pixels
static bool RedrawAll = true; // the window lost its picture or changed size
// What the window shows now, to draw only what changes.
static PictureCache Shown;
static bool PanelOpen;          // the inspector's panel beside the picture
static int PanelAddedWidth;     // what opening it added to the window's width
static SDL_Texture* PanelTexture;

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

// The display's refresh rate; 60 Hz when the system does not say.
static void MeasureRefresh()
{
    SDL_DisplayMode mode;
    RefreshHertz = 60;
    if (SDL_GetWindowDisplayMode(Window, &mode) == 0 && mode.refresh_rate > 0)
        RefreshHertz = mode.refresh_rate;
}

int WindowRefreshHertz() { return RefreshHertz; }

// With no display SDL falls back to its invisible offscreen driver, where the intro
// would run unseen and wait for a key forever: only drivers that show something are
// tried, unless SDL_VIDEODRIVER names one. Wayland is left out where no compositor
// can be (libwayland would print a complaint of its own).
static void ChooseVideoDrivers()
{
    // SIGINT and SIGTERM are the program's to handle, not turned into a window close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Desktops match the window to peach-mint.desktop by this name, build/intro too.
    setenv("SDL_VIDEO_X11_WMCLASS", "peach-mint", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "peach-mint", 0);
    if (SDL_getenv("SDL_VIDEODRIVER"))
        return;
    bool wayland = SDL_getenv("WAYLAND_DISPLAY") || SDL_getenv("XDG_RUNTIME_DIR");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// Whether a graphics card may draw GL here: one has a device node (Mesa's drivers,
// or NVIDIA's own). Without one any GL is drawn by the processor, and probing it
// would load Mesa's llvmpipe and LLVM only to leave them.
static bool GpuNodePresent()
{
    if (SDL_getenv("LIBGL_ALWAYS_SOFTWARE"))
        return false;
    for (const char* node : {"/dev/dri", "/dev/nvidia0"})
        if (access(node, F_OK) == 0)
            return true;
    return false;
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

// Drops any renderer for the window's own pixels when they are 32 bits deep, or else
// takes SDL's software renderer.
static void UseWindowPixels()
{
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface || surface->format->BytesPerPixel != 4)
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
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
    PanelOpen = false;
    PanelAddedWidth = 0;
    // The largest picture that leaves a margin on the desktop decides the window's size.
    SDL_DisplayMode desktop;
    PictureRect size = {0, 0, 640, 480};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.h * 9 / 10 >= ScanLines)
        size = FitPicture(desktop.w * 9 / 10, desktop.h * 9 / 10, integerScaling);
    Window = SDL_CreateWindow(WindowName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The window's own pixels, when used, are the display's memory, not a renderer's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (Window && GpuNodePresent()) {
        // Should the GL turn out to be llvmpipe after all, it starts no drawing
        // threads of its own: it is dropped at once.
        setenv("LP_NUM_THREADS", "0", 0);
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!Renderer)
            Renderer = SDL_CreateRenderer(Window, -1, 0);
        if (!Renderer || !GpuRenders())
            UseWindowPixels();
    } else if (Window) {
        OwnX11Pixels = X11PixelsOpen(Window);
        if (!OwnX11Pixels)
            UseWindowPixels();
    }
    if (!Window || (!Renderer && !OwnX11Pixels && !SDL_GetWindowSurface(Window))) {
        error = "Cannot open a window (" + std::string(SDL_GetError()) + "); run with --headless instead.";
        WindowClose();
        return false;
    }
    WindowShowIcon(Window);
    SDL_AddEventWatch(WatchWindow, nullptr);
    RedrawAll = true;
    SDL_SetWindowMinimumSize(Window, 320, 240);
    MeasureRefresh();
    return true;
}

void WindowClose()
{
    SDL_DelEventWatch(WatchWindow, nullptr);
    if (OwnX11Pixels)
        X11PixelsClose();
    OwnX11Pixels = false;
    if (Texture)
        SDL_DestroyTexture(Texture);
    if (PanelTexture)
        SDL_DestroyTexture(PanelTexture);
    PanelTexture = nullptr;
    if (Renderer)
        SDL_DestroyRenderer(Renderer);
    if (Window)
        SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Where the picture and, when it is open, the panel go in an output of that size.
static void Layout(int width, int height, PictureRect& picture, PictureRect& panel)
{
    if (PanelOpen)
        FitPictureAndPanel(width, height, IntegerScaling, picture, panel);
    else
        picture = FitPicture(width, height, IntegerScaling);
}

// The DAC index under the mouse pointer, over the picture or the panel's grid; -1
// for none. The pointer comes in window coordinates, the layout in output pixels.
static int PointedIndex(int outputWidth, int outputHeight)
{
    int x, y, windowWidth, windowHeight;
    if (SDL_GetMouseFocus() != Window)
        return -1;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(Window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0)
        return -1;
    x = x * outputWidth / windowWidth;
    y = y * outputHeight / windowHeight;
    PictureRect picture, panel;
    Layout(outputWidth, outputHeight, picture, panel);
    int sourceWidth, sourceHeight;
    PictureSourceSize(sourceWidth, sourceHeight);
    PointerPlace place = PlacePointer(x, y, picture, &panel, sourceWidth, sourceHeight);
    if (place.over == PointerOver::Picture)
        return ScreenIndexAt(VpcInUse(), place.x, place.y);
    return place.over == PointerOver::Panel ? DacIndexAt(place.x, place.y) : -1;
}

// Draws the panel of the machine now when it is open; true when it changed.
static bool DrawInspector(int outputWidth, int outputHeight)
{
    if (!PanelOpen)
        return false;
    ShownFrames frames = WindowShownFrames();
    return InspectorDraw(RunInspector, RunFacts{frames.shown, frames.missed, PointedIndex(outputWidth, outputHeight)});
}

// The GPU scales: the picture goes up as a texture at the screen's own size, then
// is drawn letterboxed.
static void PresentTexture()
{
    static uint32_t source[640 * 400];
    int width, height;
    PictureSourceSize(width, height);
    PixelTarget target = {reinterpret_cast<uint8_t*>(source), width * 4, width, height, {0, 0, width, height},
                          16, 8, 0, 0};
    static DrawnRect drawn[MostDrawnRects];
    int outputWidth, outputHeight;
    SDL_GetRendererOutputSize(Renderer, &outputWidth, &outputHeight);
    bool pictureChanged = PictureDraw(Shown, target, drawn) > 0;
    bool panelChanged = DrawInspector(outputWidth, outputHeight);
    if (!pictureChanged && !panelChanged)
        return;
    if (!Texture || width != TextureWidth || height != TextureHeight) {
        if (Texture)
            SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        TextureWidth = width;
        TextureHeight = height;
    }
    if (pictureChanged)
        SDL_UpdateTexture(Texture, nullptr, source, width * 4);
    if (panelChanged) {
        if (!PanelTexture)
            PanelTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             PanelWidth, PanelHeight);
        SDL_UpdateTexture(PanelTexture, nullptr, RunInspector.pixels, PanelWidth * 4);
    }
    PictureRect rect, panel;
    Layout(outputWidth, outputHeight, rect, panel);
    SDL_Rect place = {rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, &place);
    if (PanelOpen && PanelTexture) {
        SDL_Rect beside = {panel.x, panel.y, panel.width, panel.height};
        SDL_RenderCopy(Renderer, PanelTexture, nullptr, &beside);
    }
    SDL_RenderPresent(Renderer);
}

// Without a GPU the picture is scaled into the window's own pixels, and only what
// changed is drawn and sent to the display.
// Draws the picture into `target` (its picture's place left to this), then the panel
// beside it when open: the rectangles drawn go into `drawn`, their number returned.
static int DrawWindow(PixelTarget& target, DrawnRect* drawn)
{
    PictureRect panel;
    Layout(target.width, target.height, target.picture, panel);
    int count = PictureDraw(Shown, target, drawn);
    if (!PanelOpen)
        return count;
    // A draw of everything blacks out the panel's place too.
    if (count == 1 && drawn[0].width == target.width && drawn[0].height == target.height)
        PanelForget();
    DrawInspector(target.width, target.height);
    return count + DrawPanelInto(RunInspector.pixels, target, panel, drawn + count, MostDrawnRects * 2 - count);
}

// Without a GPU the picture is scaled into the window's own pixels, and only what
// changed is drawn and sent to the display.
static void PresentToWindowPixels()
{
    SDL_Surface* surface = SDL_GetWindowSurface(Window);
    if (!surface)
        return;
    const SDL_PixelFormat* format = surface->format;
    PixelTarget target = {static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                          {0, 0, 0, 0}, format->Rshift, format->Gshift, format->Bshift, format->Amask};
    static DrawnRect drawn[MostDrawnRects * 2];
    static SDL_Rect rects[MostDrawnRects * 2];
    int count = DrawWindow(target, drawn);
    for (int i = 0; i < count; i++)
        rects[i] = {drawn[i].x, drawn[i].y, drawn[i].width, drawn[i].height};
    if (count > 0)
        SDL_UpdateWindowSurfaceRects(Window, rects, count);
}

// On X11, the same into pixels shared with the server, sent without waiting for it.
static void PresentToX11Pixels()
{
    PixelTarget target;
    if (!X11PixelsTarget(Window, target))
        return;
    static DrawnRect drawn[MostDrawnRects * 2];
    X11PixelsSend(drawn, DrawWindow(target, drawn));
}

void WindowPresent()
{
    // Nothing to show in a hidden window; the clock goes on all the same.
    if (SDL_GetWindowFlags(Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))
        return;
    if (RedrawAll) {
        PictureForget(Shown);
        PanelForget();
    }
    RedrawAll = false;
    if (Renderer)
        PresentTexture();
    else if (OwnX11Pixels)
        PresentToX11Pixels();
    else
        PresentToWindowPixels();
}

void WindowSetTitle(const std::string& title)
{
    if (Window)
        SDL_SetWindowTitle(Window, title.c_str());
}

void WindowToggleFullscreen()
{
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    MeasureRefresh();
}


// Opening the panel widens the window by the panel's width, so that the picture keeps
// its size and scale; closing it gives that width back. Fullscreen, or where the
// desktop has no room, the two share the window instead.
void WindowTogglePanel()
{
    PanelOpen = !PanelOpen;
    RedrawAll = true;
    if (SDL_GetWindowFlags(Window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))
        return;
    int width, height;
    SDL_GetWindowSize(Window, &width, &height);
    if (PanelOpen) {
        PanelAddedWidth = PanelWidthBeside(FitPicture(width, height, IntegerScaling));
        SDL_SetWindowSize(Window, width + PanelAddedWidth, height);
    } else if (PanelAddedWidth > 0) {
        SDL_SetWindowSize(Window, width - PanelAddedWidth, height);
        PanelAddedWidth = 0;
    }
}
