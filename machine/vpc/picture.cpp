// The screen's picture, drawn only where it changed. In mode 13h each row of the
// frame buffer is compared with the one last drawn, eight bytes at a time; in text
// mode each cell by its look. A DAC entry that changed repaints the pixels that show
// it. Each changed piece of a picture row is widened once, a fixed-width store per
// picture pixel that the compiler turns into vector stores, and copied to the target
// rows it covers.
#include "machine/vpc/picture.h"
#include <string.h>
#include <algorithm>
#include "machine/vpc/vpc.h"

namespace {

const int MostPictureWidth = 8192; // no picture column wider than the widest store
// Changed pixels this close together are drawn as one piece: a piece costs a copy
// per target row, about what drawing a few picture pixels more costs.
const int PieceGap = 8;

typedef PictureSpan Span;
const int MostWidth = PictureMostWidth, MostHeight = PictureMostHeight;

// The first target row (or column) showing picture row `line` of `lines` in `span`.
int FirstOutput(int line, int lines, int span) { return (line * span + lines - 1) / lines; }

bool SameTarget(const PixelTarget& a, const PixelTarget& b)
{
    return a.pixels == b.pixels && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
           a.picture.x == b.picture.x && a.picture.y == b.picture.y && a.picture.width == b.picture.width &&
           a.picture.height == b.picture.height && a.redShift == b.redShift && a.greenShift == b.greenShift &&
           a.blueShift == b.blueShift && a.opaque == b.opaque;
}

uint32_t TargetColor(const DacColor& color, const PixelTarget& target)
{
    return uint32_t(DacLevelTo8(color.red)) << target.redShift | uint32_t(DacLevelTo8(color.green)) << target.greenShift |
           uint32_t(DacLevelTo8(color.blue)) << target.blueShift | target.opaque;
}

uint32_t* TargetRow(const PixelTarget& target, int y)
{
    return reinterpret_cast<uint32_t*>(target.pixels + static_cast<size_t>(y) * target.pitch);
}

uint64_t Load8(const uint8_t* bytes)
{
    uint64_t word;
    memcpy(&word, bytes, 8);
    return word;
}

// The DAC entries whose colour changed since the last draw. A few of them (the
// scroller's pulse changes one) are looked for by comparing bytes.
struct Recolors {
    bool entry[256];
    int count;
    uint64_t spread[4]; // the first four entries, in every byte
};

const uint64_t EveryByte = 0x0101010101010101ull;
const uint64_t LowSevenBits = EveryByte * 0x7F;

// 80h in each byte of `bytes` that is zero, 00h in the others.
uint64_t ZeroBytes(uint64_t bytes) { return ~(((bytes & LowSevenBits) + LowSevenBits) | bytes | LowSevenBits); }

// 80h in the byte of each of the eight pixels from `x` on (the lowest byte the first
// pixel) that differs from the pixel last drawn or whose colour changed.
uint64_t ChangedPixels(const uint8_t* now, const uint8_t* shown, int x, const Recolors& recolors)
{
    uint64_t pixels = Load8(now + x);
    uint64_t changed = ~ZeroBytes(pixels ^ Load8(shown + x)) & (EveryByte << 7);
    if (recolors.count > 4) {
        for (int i = 0; i < 8; i++)
            if (recolors.entry[now[x + i]])
                changed |= uint64_t(0x80) << (8 * i);
    } else {
        for (int i = 0; i < recolors.count; i++)
            changed |= ZeroBytes(pixels ^ recolors.spread[i]);
    }
    return changed;
}

// The changed pieces of a frame-buffer row, eight pixels at a time (a gap inside
// eight pixels is never wider than PieceGap). The row as drawn is kept in `shown`,
// eight pixels where they changed: copying the whole frame at every draw cost
// about half as much as all the comparing.
void FindRowPieces(PictureCache& cache, const uint8_t* now, uint8_t* shown, const Recolors& recolors, int& count)
{
    Span piece = {0, -1};
    for (int x = 0; x < 320; x += 8) {
        uint64_t changed = ChangedPixels(now, shown, x, recolors);
        if (!changed)
            continue;
        memcpy(shown + x, now + x, 8);
        int first = x + __builtin_ctzll(changed) / 8, last = x + 7 - __builtin_clzll(changed) / 8;
        if (piece.last >= 0 && first - piece.last <= PieceGap) {
            piece.last = last;
            continue;
        }
        if (piece.last >= 0)
            cache.pieces[count++] = piece;
        piece = {first, last};
    }
    if (piece.last >= 0)
        cache.pieces[count++] = piece;
}

// Mode 13h: the pieces of the frame buffer that changed since it was last drawn.
const uint8_t* FrameBufferChanges(PictureCache& cache, bool all, const Recolors& recolors)
{
    const uint8_t* frame = VpcFrameBuffer();
    int count = 0;
    for (int y = 0; y < 200; y++) {
        cache.rowStart[y] = count;
        if (all)
            cache.pieces[count++] = {0, 319};
        else
            FindRowPieces(cache, frame + y * 320, cache.shownFrame + y * 320, recolors, count);
    }
    cache.rowStart[200] = count;
    if (all)
        memcpy(cache.shownFrame, frame, sizeof cache.shownFrame);
    return frame;
}

// Text mode: the cells whose look or colours changed, redrawn as DAC indices; each
// run of them in a row of cells is a piece of its 16 picture rows.
const uint8_t* TextChanges(PictureCache& cache, bool all, const Recolors& recolors)
{
    int64_t frame = VgaFrameAt(VpcNow());
    int count = 0;
    for (int row = 0; row < TextRows; row++) {
        Span runs[TextColumns];
        int runCount = 0;
        for (int column = 0; column < TextColumns; column++) {
            uint32_t look = VpcTextCellLook(column, row, frame);
            uint8_t attribute = (look >> 8) & 0xFF;
            uint32_t& shown = cache.shownLooks[row * TextColumns + column];
            bool changedLook = all || look != shown;
            if (!changedLook && !recolors.entry[AttributeMap[attribute & 0x0F]] &&
                !recolors.entry[AttributeMap[(attribute >> 4) & 0x07]])
                continue;
            // A cell only recoloured keeps its indices.
            if (changedLook)
                VgaDrawTextCell(look, cache.textIndices + row * 16 * MostWidth + column * 8, MostWidth);
            shown = look;
            if (runCount > 0 && runs[runCount - 1].last == column * 8 - 1)
                runs[runCount - 1].last = column * 8 + 7;
            else
                runs[runCount++] = {column * 8, column * 8 + 7};
        }
        for (int y = row * 16; y < row * 16 + 16; y++) {
            cache.rowStart[y] = count;
            for (int i = 0; i < runCount; i++)
                cache.pieces[count++] = runs[i];
        }
    }
    cache.rowStart[MostHeight] = count;
    return cache.textIndices;
}

// Draws picture pixels `piece` of `row` into a target row: each pixel's colour
// stored `Store` times from its first column on, a fixed count that becomes vector
// stores, the next pixel overwriting what lies past its own columns; the last few,
// whose stores would pass the piece's end, are drawn to their exact width.
template <int Store>
void DrawPiece(const int* starts, const uint8_t* row, Span piece, const uint32_t* colors, uint32_t* out)
{
    int end = starts[piece.last + 1];
    int x = piece.first;
    for (; x <= piece.last && starts[x] + Store <= end; x++) {
        uint32_t color = colors[row[x]];
        uint32_t* at = out + starts[x];
        for (int i = 0; i < Store; i++)
            at[i] = color;
    }
    for (; x <= piece.last; x++)
        for (int i = starts[x]; i < starts[x + 1]; i++)
            out[i] = colors[row[x]];
}


// The drawer whose store is the widest column's width or more.
PieceDrawer DrawerFor(int widest)
{
    static const PieceDrawer Drawers[] = {DrawPiece<1>, DrawPiece<2>, DrawPiece<4>,
                                          DrawPiece<8>, DrawPiece<16>, DrawPiece<32>};
    int i = 0;
    while (i < 5 && (1 << i) < widest)
        i++;
    return Drawers[i];
}

void FillBlack(const PixelTarget& target)
{
    for (int y = 0; y < target.height; y++) {
        uint32_t* row = TargetRow(target, y);
        for (int x = 0; x < target.width; x++)
            row[x] = target.opaque;
    }
}

} // namespace

void PictureSourceSize(int& width, int& height)
{
    bool graphics = VpcVideoMode() == GraphicsMode;
    width = graphics ? 320 : 640;
    height = graphics ? 200 : 400;
}

void PictureForget(PictureCache& cache) { cache.shownMode = -1; }

int PictureDraw(PictureCache& cache, const PixelTarget& given, DrawnRect* drawn)
{
    PixelTarget target = given;
    if (target.picture.width > MostPictureWidth)
        target.picture.width = MostPictureWidth;
    int width, height;
    PictureSourceSize(width, height);
    bool all = cache.shownMode != VpcVideoMode() || !SameTarget(target, cache.shownTarget);
    cache.shownMode = VpcVideoMode();
    cache.shownTarget = target;

    uint32_t colors[256];
    Recolors recolors;
    recolors.count = 0;
    for (int i = 0; i < 256; i++) {
        colors[i] = TargetColor(VpcDac(static_cast<uint8_t>(i)), target);
        recolors.entry[i] = colors[i] != cache.shownColors[i];
        if (recolors.entry[i] && recolors.count < 4)
            recolors.spread[recolors.count] = EveryByte * i;
        recolors.count += recolors.entry[i];
        cache.shownColors[i] = colors[i];
    }
    const uint8_t* picture = cache.shownMode == GraphicsMode ? FrameBufferChanges(cache, all, recolors)
                                                       : TextChanges(cache, all, recolors);
    int stride = cache.shownMode == GraphicsMode ? 320 : MostWidth;

    PieceDrawer& draw = cache.draw;
    if (all) {
        int widest = 0;
        for (int x = 0; x <= width; x++) {
            cache.starts[x] = FirstOutput(x, width, target.picture.width);
            if (x > 0 && cache.starts[x] - cache.starts[x - 1] > widest)
                widest = cache.starts[x] - cache.starts[x - 1];
        }
        draw = DrawerFor(widest);
        FillBlack(target);
    }
    int count = 0;
    for (int y = 0; y < height;) {
        if (cache.rowStart[y] == cache.rowStart[y + 1]) {
            y++;
            continue;
        }
        // A run of changed picture rows is one rectangle of the target.
        int top = y, left = target.picture.width, right = 0;
        for (; y < height && cache.rowStart[y] < cache.rowStart[y + 1]; y++) {
            int rowTop = FirstOutput(y, height, target.picture.height);
            int rowEnd = FirstOutput(y + 1, height, target.picture.height);
            if (rowEnd > rowTop) {
                uint32_t* first = TargetRow(target, target.picture.y + rowTop) + target.picture.x;
                for (int i = cache.rowStart[y]; i < cache.rowStart[y + 1]; i++)
                    draw(cache.starts, picture + y * stride, cache.pieces[i], colors, first);
                for (int row = rowTop + 1; row < rowEnd; row++) {
                    uint32_t* out = TargetRow(target, target.picture.y + row) + target.picture.x;
                    for (int i = cache.rowStart[y]; i < cache.rowStart[y + 1]; i++) {
                        int from = cache.starts[cache.pieces[i].first], to = cache.starts[cache.pieces[i].last + 1];
                        memcpy(out + from, first + from, static_cast<size_t>(to - from) * 4);
                    }
                }
            }
            left = std::min(left, cache.starts[cache.pieces[cache.rowStart[y]].first]);
            right = std::max(right, cache.starts[cache.pieces[cache.rowStart[y + 1] - 1].last + 1]);
        }
        int rowTop = FirstOutput(top, height, target.picture.height);
        int rowEnd = FirstOutput(y, height, target.picture.height);
        if (rowEnd > rowTop && right > left) // a picture smaller than the screen leaves some out
            drawn[count++] = {target.picture.x + left, target.picture.y + rowTop, right - left, rowEnd - rowTop};
    }
    if (all) {
        drawn[0] = {0, 0, target.width, target.height};
        count = 1;
    }
    return count;
}
