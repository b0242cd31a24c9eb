// What the virtual VGA's monitor shows: mode 13h through the DAC, or the 80x25 text
// screen drawn with an 8x16 font through the attribute map and the DAC, so that a
// fade of the DAC fades the text too.
#include "machine/vpc/memory.h"
#include "machine/vpc/vga.h"

// The code-page-437 8x16 font, converted from an openly licensed console font at build time.
extern const uint8_t Font8x16[256 * 16];

const uint8_t* VpcFrameBuffer() { return VpcMemory() + FrameBufferAddress; }

uint16_t VpcTextCell(int column, int row) { return MemoryWord(TextAddress + (row * TextColumns + column) * 2); }
int VpcCursorColumn() { return VpcMemory()[BdaCursor]; }
int VpcCursorRow() { return VpcMemory()[BdaCursor + 1]; }

// Text mode: 80x25 cells of 8x16 pixels. The cursor blinks every 8 frames and
// characters with attribute bit 7 every 16, as the VGA does.
static void RenderText(uint32_t* pixels)
{
    int64_t frame = FrameAt(VpcNow());
    bool cursorOn = (frame / 8) % 2 == 0;
    bool blinkOn = (frame / 16) % 2 == 0;
    for (int row = 0; row < TextRows; row++)
        for (int column = 0; column < TextColumns; column++) {
            uint16_t cell = VpcTextCell(column, row);
            uint8_t character = cell & 0xFF, attribute = cell >> 8;
            uint32_t fore = DacColorToRgb(VpcDac(AttributeMap[attribute & 0x0F]));
            uint32_t back = DacColorToRgb(VpcDac(AttributeMap[(attribute >> 4) & 0x07]));
            bool hidden = (attribute & 0x80) && !blinkOn;
            bool cursor = cursorOn && column == VpcCursorColumn() && row == VpcCursorRow();
            for (int y = 0; y < 16; y++) {
                uint8_t bits = hidden ? 0 : Font8x16[character * 16 + y];
                if (cursor && (y == 13 || y == 14))
                    bits = 0xFF;
                uint32_t* out = pixels + (row * 16 + y) * 640 + column * 8;
                for (int x = 0; x < 8; x++)
                    out[x] = (bits & (0x80 >> x)) ? fore : back;
            }
        }
}

void VpcRenderScreen(uint32_t* pixels, int& width, int& height)
{
    if (VpcVideoMode() == GraphicsMode) {
        width = 320;
        height = 200;
        uint32_t colors[256];
        for (int i = 0; i < 256; i++)
            colors[i] = DacColorToRgb(VpcDac(static_cast<uint8_t>(i)));
        const uint8_t* frame = VpcFrameBuffer();
        for (int i = 0; i < 320 * 200; i++)
            pixels[i] = colors[frame[i]];
    } else {
        width = 640;
        height = 400;
        RenderText(pixels);
    }
}
