// The inspector's panel on the page: drawn by the shared inspector from the machine in
// use with each picture while the page shows the panel, converted to RGBA and handed
// over as the rows that changed (at most frames, the time and frame lines alone).
#include "inspector/inspector.h"
#include "web/front.h"
#include "web/page.h"

static Inspector Inspecting;
// The panel as last handed to the page, in the canvas's byte order.
static uint32_t Rgba[PanelWidth * PanelHeight];
static bool Handed; // the page has the whole panel

void WatchRun()
{
    InspectorWatch(Inspecting);
    Handed = false;
}

// The DAC entry under the page's pointer; -1 for none.
static int PointedIndex(const PagePanel& page)
{
    if (page.pointerOn == PointerOnPanel)
        return DacIndexAt(page.x, page.y);
    if (page.pointerOn == PointerOnScreen)
        return ScreenIndexAt(VpcInUse(), page.x, page.y);
    return -1;
}

void ShowPanel()
{
    PagePanel page;
    WebPanelFacts(&page);
    if (!page.open) {
        Handed = false;
        return;
    }
    if (!InspectorDraw(Inspecting, {page.shown, page.missed, PointedIndex(page)}) && Handed)
        return;
    int first = Handed ? PanelHeight : 0, end = Handed ? 0 : PanelHeight;
    for (int i = 0; i < PanelWidth * PanelHeight; i++) {
        // 0xRRGGBB to bytes red, green, blue, alpha: a little-endian word 0xAABBGGRR.
        uint32_t pixel = Inspecting.pixels[i];
        uint32_t rgba = 0xFF000000u | (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
        if (Rgba[i] == rgba)
            continue;
        Rgba[i] = rgba;
        int row = i / PanelWidth;
        first = row < first ? row : first;
        end = row + 1 > end ? row + 1 : end;
    }
    Handed = true;
    if (end > first)
        WebShowPanel(reinterpret_cast<const uint8_t*>(Rgba), first, end - first, static_cast<double>(VpcNow()));
}
