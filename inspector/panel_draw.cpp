// The panel's pixels: the background, the text in the 8x8 font, the DAC grid, the
// pointed entry's swatch and the operators' level bars.
#include "inspector/panel.h"

// The font the video BIOS hands out (machine/vpc/vga.cpp): 256 glyphs of 8 rows.
extern const uint8_t Font8x8[256 * 8];

namespace {

// No clipping: the rectangle must lie inside the PanelWidth x PanelHeight buffer.
void Fill(uint32_t* pixels, PanelRect rect, uint32_t color)
{
    for (int y = rect.y; y < rect.y + rect.height; y++)
        for (int x = rect.x; x < rect.x + rect.width; x++)
            pixels[y * PanelWidth + x] = color;
}

void DrawText(const PanelText& text, uint32_t* pixels)
{
    for (int row = 0; row < PanelRows; row++)
        for (int column = 0; column < PanelColumns; column++)
            if (text.characters[row][column] != ' ')
                DrawPanelCharacter(static_cast<uint8_t>(text.characters[row][column]), text.colors[row][column],
                                   pixels, PanelWidth, column * 8, row * 8);
}

void DrawDac(const PanelModel& model, uint32_t* pixels)
{
    for (int i = 0; i < 256; i++)
        Fill(pixels, DacCellRect(i), DacColorToRgb(model.dac[i]));
    if (model.pointed < 0)
        return;
    // The pointed cell is framed in its gap, its own dots left as they are.
    PanelRect cell = DacCellRect(model.pointed);
    // Top and bottom run width + 2 to cover the corners; the one-dot gap between cells means the
    // frame never covers a neighbour's dots.
    PanelRect frame[4] = {{cell.x - 1, cell.y - 1, cell.width + 2, 1},
                          {cell.x - 1, cell.y + cell.height, cell.width + 2, 1},
                          {cell.x - 1, cell.y, 1, cell.height},
                          {cell.x + cell.width, cell.y, 1, cell.height}};
    for (const PanelRect& side : frame)
        Fill(pixels, side, PanelValue);
    Fill(pixels, {SwatchX, SwatchY, SwatchWidth, SwatchHeight}, DacColorToRgb(model.dac[model.pointed]));
}

void DrawLevels(const PanelModel& model, uint32_t* pixels)
{
    for (int c = 0; c < 9; c++)
        for (int op = 0; op < 2; op++) {
            // Each bar starts one dot below its channel's 8-dot text row and is 6 dots tall.
            int y = (FirstChannelRow + c) * 8 + 1;
            int length = LevelBarWidth - model.channels[c].attenuation[op];
            Fill(pixels, {LevelBarX[op], y, LevelBarWidth, LevelBarHeight}, PanelTrack);
            // The dark track is filled full width first, then the bar over it: attenuation 0 gives
            // all 63 dots, 63 gives none.
            Fill(pixels, {LevelBarX[op], y, length, LevelBarHeight}, PanelBar);
        }
}

} // namespace

void DrawPanelCharacter(uint8_t code, uint32_t color, uint32_t* pixels, int stride, int x, int y)
{
    const uint8_t* glyph = Font8x8 + code * 8;
    for (int row = 0; row < 8; row++) {
        uint32_t* out = pixels + (y + row) * stride + x;
        for (int column = 0; column < 8; column++)
            out[column] = glyph[row] & (0x80 >> column) ? color : PanelBackground;
    }
}

void DrawPanel(const PanelModel& model, uint32_t* pixels)
{
    // Order matters: the DAC grid and level bars go on after the text and paint over any text
    // beneath them.
    Fill(pixels, {0, 0, PanelWidth, PanelHeight}, PanelBackground);
    // One text buffer shared by every call, rewritten wholly by WritePanelText.
    static PanelText text;
    WritePanelText(model, text);
    DrawText(text, pixels);
    DrawDac(model, pixels);
    DrawLevels(model, pixels);
}
