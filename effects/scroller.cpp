// The wave scroller and its colour pulse, run by the effect loop right after the
// retrace begins.
#include "effects/scroller.h"
#include "effects/logo.h"
#include "effects/wave.h"
#include "video/vga.h"

// "─" is the code page's horizontal line, C4h. The number in the third message is
// made up in the fictional 555 range.
const uint8_t Messages[MessageCount][1 + MessageLength] = {
    {MessageLength, ' ', ' ', ' ', ' ', 0xC4, ' ', ' ', 'p', 'E', 'A', 'C', 'H', ' ',
     'm', 'I', 'N', 'T', ' ', ' ', 0xC4, ' ', ' ', ' '},
    {MessageLength, ' ', ' ', ' ', '-', ' ', '1', '0', '0', '%', ' ', 'P', 'u', 'r',
     'e', ' ', 'M', 'u', 'z', 'i', 'k', ' ', '-', ' '},
    {MessageLength, ' ', ' ', ' ', ' ', '-', ' ', '5', '5', '5', '.', '0', '.', '0',
     '1', '0', '0', '1', '8', '4', ' ', '-', ' ', ' '},
};

uint8_t MessageIndex;
uint16_t FrameCount;
uint8_t CurrentMessage[256];
int16_t ScrollPhase;
bool FadingIn;
bool FadingOut;

const uint16_t ScrollerTop = 28;  // added to BounceTable's 135..165
const uint16_t BounceModulus = 255;

// The font rows of each character of CurrentMessage, read from the ROM font once
// per message rather than in every frame, and whether it has any ink at all.
// Every message is MessageLength long.
static uint8_t MessageInk[1 + MessageLength][8];
static bool InkedCell[1 + MessageLength];

static void ReadGlyph(uint8_t code, uint8_t* rows)
{
    uint16_t glyph = static_cast<uint16_t>(RomFont.offset + 8 * code);
    for (uint16_t m = 0; m <= 7; ++m)
        rows[m] = FarRead(RomFont.segment, static_cast<uint16_t>(glyph + m));
}

static void CopyMessage(uint8_t index)
{
    const uint8_t* message = Messages[index - 1];
    for (uint16_t i = 0; i <= message[0]; ++i)
        CurrentMessage[i] = message[i];
    for (uint16_t l = 1; l <= message[0]; ++l) {
        ReadGlyph(message[l], MessageInk[l]);
        InkedCell[l] = false;
        for (uint16_t m = 0; m <= 7; ++m)
            InkedCell[l] = InkedCell[l] || MessageInk[l][m] != 0;
    }
}

uint16_t CellX(uint16_t l)
{
    return 50 + 8 * l;
}

// The remainder of a signed division, as the phase may be -1 in the first frame.
uint8_t BounceIndex(int16_t phase, uint16_t l)
{
    int32_t dividend = static_cast<int32_t>(phase) + 2 * l;
    return static_cast<uint8_t>(dividend % BounceModulus);
}

// The colour pulse leaves the scroller's colour where the stage ended; a program run
// again without being loaded afresh must start from the full colour.
void ResetScrollerColor()
{
    for (uint16_t c = 0; c <= 2; ++c)
        LogoPalette[3 * ScrollerColor + c] = LogoPaletteRef[3 * ScrollerColor + c];
}

void ResetScroller()
{
    FrameCount = 0;
    MessageIndex = 1;
    CopyMessage(MessageIndex);
    ScrollPhase = 0;
    FadingOut = false;
    FadingIn = false;
}

// Draws a glyph's eight rows at (x, y) in colour 201; its background stays. Every
// ink pixel gets the same colour and the cell's pixels are distinct, so they may
// go in any order: row by row, and a blank row costs one test. The column loop is
// unrolled, which turns each bit test into one instruction.
static void DrawGlyph(const uint8_t* rows, uint16_t x, uint16_t y)
{
    uint16_t row = static_cast<uint16_t>(y * 320u + x);
    for (uint16_t m = 0; m <= 7; ++m, row += 320) {
        uint8_t bits = rows[m];
        if (bits == 0)
            continue;
#pragma GCC unroll 8
        for (uint16_t i = 0; i <= 7; ++i)
            if (bits & (0x80 >> i))
                FarWrite(FrameBufferSegment, static_cast<uint16_t>(row + i), ScrollerColor);
    }
}

// Fills the 8x8 cell at (x, y) with colour 0. Inlined into the scroller's loop,
// where it runs 24 times a frame.
__attribute__((always_inline)) static inline void EraseCell(uint16_t x, uint16_t y)
{
    uint16_t row = static_cast<uint16_t>(y * 320u + x);
    for (uint16_t i = 0; i <= 7; ++i, row += 320)
        FarFill(FrameBufferSegment, row, 8, 0);
}

// The next cell's bounce index: two on, modulo 255 (no dividend is negative past
// the first cell's).
static uint8_t NextBounceIndex(uint8_t index)
{
    return static_cast<uint8_t>(index >= BounceModulus - 2 ? index + 2 - BounceModulus : index + 2);
}

void UpdateScroller()
{
    uint16_t length = CurrentMessage[0];
    // One cell more than the message, to the right, as the erase always has.
    uint8_t index = BounceIndex(static_cast<int16_t>(ScrollPhase - 1), 1);
    for (uint16_t l = 1; l <= length + 1; ++l, index = NextBounceIndex(index))
        EraseCell(CellX(l), BounceTable[index] + ScrollerTop);
    index = BounceIndex(ScrollPhase, 1);
    for (uint16_t l = 1; l <= length; ++l, index = NextBounceIndex(index))
        if (InkedCell[l])
            DrawGlyph(MessageInk[l], CellX(l), BounceTable[index] + ScrollerTop);
    // Every index is taken modulo 255, so holding the phase there changes none of
    // them and keeps the counter from overflowing however long the effect runs.
    ScrollPhase = static_cast<int16_t>(ScrollPhase == BounceModulus - 1 ? 0 : ScrollPhase + 1);
}

// LogoPalette keeps blue, green, red; the DAC takes red, green, blue.
static void ShowScrollerColor()
{
    const uint8_t* live = &LogoPalette[3 * ScrollerColor];
    SetDacColor(ScrollerColor, live[2], live[1], live[0]);
}

void UpdateColorPulse()
{
    uint8_t* live = &LogoPalette[3 * ScrollerColor];
    const uint8_t* full = &LogoPaletteRef[3 * ScrollerColor];
    if (FadingIn) {
        for (uint16_t c = 0; c <= 2; ++c)
            if (live[c] < full[c])
                ++live[c];
        ShowScrollerColor();
    }
    if (FrameCount == FadeInEnd)
        FadingIn = false;
    if (FrameCount == FadeOutStart)
        FadingOut = true;
    if (FrameCount == CycleFrames) {
        MessageIndex = MessageIndex == MessageCount ? 1 : MessageIndex + 1;
        CopyMessage(MessageIndex);
        FrameCount = 0;
        FadingOut = false;
        FadingIn = true;
    }
    if (FadingOut) {
        for (uint16_t c = 0; c <= 2; ++c)
            if (live[c] > 0)
                --live[c];
        ShowScrollerColor();
    }
}
