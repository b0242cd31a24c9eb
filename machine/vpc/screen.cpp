// What the virtual VGA's monitor shows: mode 13h through the DAC, or the 80x25 text
// screen drawn with an 8x16 font through the attribute map and the DAC, so that a
// fade of the DAC fades the text too.
#include "machine/vpc/vga.h"

// The code-page-437 8x16 font, converted from an openly licensed console font at build time.
extern const uint8_t Font8x16[256 * 16];

// Text mode: 80x25 cells of 8x16 pixels. The cursor blinks every 8 frames and
// characters with attribute bit 7 every 16, as the VGA does.
uint32_t VgaTextCellLook(const Memory& memory, int column, int row, int64_t frame)
{
    uint16_t cell = MemoryWord(memory, TextAddress + (row * TextColumns + column) * 2);
    bool hidden = (cell & 0x8000) && (frame / 16) % 2 != 0;
    bool cursor = (frame / 8) % 2 == 0 && column == memory.bytes[BdaCursor] && row == memory.bytes[BdaCursor + 1];
    return cell | (hidden ? TextLookHidden : 0) | (cursor ? TextLookCursor : 0);
}

void VgaDrawTextCell(uint32_t look, uint8_t* indices, int stride)
{
    uint8_t character = look & 0xFF, attribute = (look >> 8) & 0xFF;
    uint8_t fore = AttributeMap[attribute & 0x0F], back = AttributeMap[(attribute >> 4) & 0x07];
    for (int y = 0; y < 16; y++) {
        uint8_t bits = (look & TextLookHidden) ? 0 : Font8x16[character * 16 + y];
        if ((look & TextLookCursor) && (y == 13 || y == 14))
            bits = 0xFF;
        for (int x = 0; x < 8; x++)
            indices[y * stride + x] = (bits & (0x80 >> x)) ? fore : back;
    }
}

void VgaRenderScreen(const Vga& vga, const Memory& memory, Nanoseconds now, uint32_t* pixels, int& width, int& height)
{
    // The text screen's DAC indices: scratch, filled afresh at every call.
    static uint8_t text[640 * 400];
    const uint8_t* indices = memory.bytes + FrameBufferAddress;
    width = 320;
    height = 200;
    if (vga.mode != GraphicsMode) {
        width = 640;
        height = 400;
        int64_t frame = VgaFrameAt(now);
        for (int row = 0; row < TextRows; row++)
            for (int column = 0; column < TextColumns; column++)
                VgaDrawTextCell(VgaTextCellLook(memory, column, row, frame), text + row * 16 * 640 + column * 8, 640);
        indices = text;
    }
    uint32_t colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = DacColorToRgb(vga.dac[i]);
    for (int i = 0; i < width * height; i++)
        pixels[i] = colors[indices[i]];
}
