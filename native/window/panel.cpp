// The inspector's panel beside the picture in the window.
#include "native/window/panel.h"
#include <string.h>
#include "inspector/panel.h"

void FitPictureAndPanel(int outputWidth, int outputHeight, bool integerScaling, PictureRect& picture,
                        PictureRect& panel)
{
    // The pair is twice as wide as it is high: the picture 4/3 of its height, the panel 2/3.
    PictureRect pair;
    // The pair is 2:1, so its height is the smaller of half the width and the output's height; for
    // 1920x1080 that gives min(960, 1080) = 960.
    int height = outputWidth / 2 < outputHeight ? outputWidth / 2 : outputHeight;
    int lines = height / 400;
    // Below 400 lines, integer scaling keeps the fitted height; from 400 up it rounds down to
    // whole pixels per scan line, so 960 becomes 800.
    if (integerScaling && lines >= 1)
        height = lines * 400;
    pair.height = height;
    pair.width = 2 * height;
    pair.x = (outputWidth - pair.width) / 2;
    pair.y = (outputHeight - pair.height) / 2;
    // Adding one rounds the 4/3 width to nearest: 800 gives 3201 / 3 = 1067, and the panel takes
    // the rest of the pair, 1600 - 1067 = 533, so the pair stays exactly twice the height.
    picture = {pair.x, pair.y, (height * 4 + 1) / 3, height};
    panel = {pair.x + picture.width, pair.y, pair.width - picture.width, height};
}

static bool Inside(int x, int y, const PictureRect& rect)
{
    // The rectangle is half-open, so the column at x + width already lies outside it.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

PointerPlace PlacePointer(int x, int y, const PictureRect& picture, const PictureRect* panel, int sourceWidth,
                          int sourceHeight)
{
    // The offset scales in proportion, so the picture's last column lands on the last source
    // column: 1066 * 640 / 1067 = 639.
    if (Inside(x, y, picture))
        return {PointerOver::Picture, (x - picture.x) * sourceWidth / picture.width,
                (y - picture.y) * sourceHeight / picture.height};
    // The panel may be null, and the picture is tested first.
    if (panel && Inside(x, y, *panel))
        return {PointerOver::Panel, (x - panel->x) * PanelWidth / panel->width,
                (y - panel->y) * PanelHeight / panel->height};
    return {PointerOver::Nothing, 0, 0};
}

// The panel as last drawn, and where.
static uint32_t Shown[PanelWidth * PanelHeight];
// These last for the whole run: each call compares against what the previous call left here.
static PictureRect ShownPlace;
static bool ShownAll;

void PanelForget() { ShownAll = false; }

int DrawPanelInto(const uint32_t* panel, const PixelTarget& target, const PictureRect& place, DrawnRect* drawn,
                  int room)
{
    // Everything is redrawn after PanelForget or when the panel's place moved or changed size,
    // since the old pixels no longer sit where this place would draw.
    bool all = !ShownAll || place.x != ShownPlace.x || place.y != ShownPlace.y || place.width != ShownPlace.width ||
               place.height != ShownPlace.height;
    ShownAll = true;
    ShownPlace = place;
    static int columns[8192];
    // Places wider than the table draw only their first 8192 columns.
    int width = place.width < 8192 ? place.width : 8192;
    for (int x = 0; x < width; x++)
        columns[x] = x * PanelWidth / place.width;
    bool changed[PanelHeight];
    for (int y = 0; y < PanelHeight; y++) {
        const uint32_t* row = panel + y * PanelWidth;
        // Each changed row is copied here so that the next call compares against it.
        changed[y] = all || memcmp(row, Shown + y * PanelWidth, PanelWidth * sizeof(uint32_t)) != 0;
        if (changed[y])
            memcpy(Shown + y * PanelWidth, row, PanelWidth * sizeof(uint32_t));
    }
    int count = 0;
    for (int out = 0; out < place.height;) {
        // Each output row maps to one panel row by proportion, so a taller place repeats rows.
        int y = out * PanelHeight / place.height;
        if (!changed[y]) {
            out++;
            continue;
        }
        // A run of output rows from changed panel rows is one rectangle.
        int top = out;
        for (; out < place.height && changed[out * PanelHeight / place.height]; out++) {
            const uint32_t* row = panel + out * PanelHeight / place.height * PanelWidth;
            uint32_t* pixels = reinterpret_cast<uint32_t*>(target.pixels + static_cast<size_t>(place.y + out) *
                                                                               target.pitch) + place.x;
            for (int x = 0; x < width; x++) {
                uint32_t color = row[columns[x]];
                // The panel's colour is read as 0xRRGGBB and repacked with the target's own shifts
                // and opaque bits.
                pixels[x] = (color >> 16 & 0xFF) << target.redShift | (color >> 8 & 0xFF) << target.greenShift |
                            (color & 0xFF) << target.blueShift | target.opaque;
            }
        }
        DrawnRect rect = {place.x, place.y + top, width, out - top};
        if (count < room)
            drawn[count++] = rect;
        else // out of room: the last rectangle reaches down over this one
            drawn[count - 1].height = rect.y + rect.height - drawn[count - 1].y;
    }
    return count;
}
