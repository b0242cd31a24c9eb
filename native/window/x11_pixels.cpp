// The window's own pixels on X11, in memory shared with the X server (MIT-SHM), sent
// without waiting for the server. SDL's window surface waits for a round trip to the
// server after every update, which costs the program a sleep and a wake-up a frame;
// here the server reports when it has read the pixels, and the next frame is drawn
// only once it has (it has, long before, but for a stalled server). Those reports are
// taken from the connection here, so that SDL's event pump, which costs several
// system calls, runs only when the server sent something else.
#include "native/window/x11_pixels.h"
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

static Display* XDisplay;
static Window XWindow;
static Visual* XVisual;
static int XDepth;
static GC Context;
static int CompletionType; // the server's event: it has read an image's pixels
static XShmSegmentInfo Segment;
static XImage* Image;
static unsigned long LastSent; // the request serial of the last pixels sent
static bool Read = true;       // the server has read them

static int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
        mask >>= 1, shift++;
    return shift;
}

static bool AttachFailed;
static int NoteAttachError(Display*, XErrorEvent*)
{
    AttachFailed = true;
    return 0;
}

static void DropImage()
{
    if (!Image)
        return;
    XShmDetach(XDisplay, &Segment);
    XSync(XDisplay, False);
    shmdt(Segment.shmaddr);
    Image->data = nullptr; // the shared memory, not Xlib's to free
    XDestroyImage(Image);
    Image = nullptr;
}

// An image of the window's size in shared memory; false when the server cannot attach
// it (a server on another machine).
static bool MakeImage(int width, int height)
{
    DropImage();
    Segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(XDisplay, XVisual, XDepth, ZPixmap, nullptr, &Segment, width, height);
    if (!image)
        return false;
    Segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (Segment.shmid < 0) {
        XDestroyImage(image); // no data yet
        return false;
    }
    Segment.shmaddr = image->data = static_cast<char*>(shmat(Segment.shmid, nullptr, 0));
    Segment.readOnly = False;
    AttachFailed = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    bool attached = Segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(XDisplay, &Segment);
    XSync(XDisplay, False);
    XSetErrorHandler(previous);
    shmctl(Segment.shmid, IPC_RMID, nullptr); // gone once both sides detach, whatever the end
    if (!attached || AttachFailed) {
        if (Segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(Segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    Image = image;
    Read = true;
    return true;
}

bool X11PixelsOpen(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XDisplay = info.info.x11.display;
    XWindow = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XShmQueryExtension(XDisplay) || !XGetWindowAttributes(XDisplay, XWindow, &attributes) ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
        (attributes.depth != 24 && attributes.depth != 32))
        return false;
    XVisual = attributes.visual;
    XDepth = attributes.depth;
    int width, height;
    SDL_GetWindowSize(window, &width, &height);
    if (!MakeImage(width, height) || Image->bits_per_pixel != 32) {
        X11PixelsClose();
        return false;
    }
    Context = XCreateGC(XDisplay, XWindow, 0, nullptr);
    CompletionType = XShmGetEventBase(XDisplay) + ShmCompletion;
    return true;
}

void X11PixelsClose()
{
    if (!XDisplay)
        return;
    DropImage();
    if (Context)
        XFreeGC(XDisplay, Context);
    Context = nullptr;
    XDisplay = nullptr;
}

bool X11PixelsTarget(SDL_Window* window, PixelTarget& target)
{
    int width, height;
    SDL_GetWindowSize(window, &width, &height);
    if (!Read) { // the server has not read the last pixels yet: wait for it
        XSync(XDisplay, False);
        Read = true;
    }
    if ((width != Image->width || height != Image->height) && !MakeImage(width, height))
        return false;
    target.pixels = reinterpret_cast<uint8_t*>(Image->data);
    target.pitch = Image->bytes_per_line;
    target.width = Image->width;
    target.height = Image->height;
    target.redShift = Shift(XVisual->red_mask);
    target.greenShift = Shift(XVisual->green_mask);
    target.blueShift = Shift(XVisual->blue_mask);
    target.opaque = XDepth == 32 ? 0xFF000000u : 0;
    return true;
}

void X11PixelsSend(const DrawnRect* rects, int count)
{
    for (int i = 0; i < count; i++) {
        // The server reports the last piece only: it reads them in order.
        bool last = i == count - 1;
        if (last)
            LastSent = NextRequest(XDisplay);
        XShmPutImage(XDisplay, XWindow, Context, Image, rects[i].x, rects[i].y, rects[i].x, rects[i].y,
                     rects[i].width, rects[i].height, last ? True : False);
    }
    if (count > 0) {
        Read = false;
        XFlush(XDisplay);
    }
}

bool X11PixelsEventsWaiting()
{
    if (!XDisplay)
        return true;
    XEventsQueued(XDisplay, QueuedAfterReading);
    XEvent event;
    while (XCheckTypedEvent(XDisplay, CompletionType, &event)) {
        const XShmCompletionEvent& done = reinterpret_cast<const XShmCompletionEvent&>(event);
        if (done.drawable == XWindow && done.serial >= LastSent)
            Read = true;
    }
    return XEventsQueued(XDisplay, QueuedAlready) > 0;
}
