// The virtual VGA: the DAC with its read and write indices, input status register 1,
// the BIOS mode sets with their standard colours, and the picture a monitor shows.
#include <string.h>
#include "machine/host/trace.h"
#include "machine/host/vpc_devices.h"

static DacColor Dac[256];
static uint8_t DacWriteIndex, DacWriteComponent, DacReadIndex, DacReadComponent;
static DacColor DacLatch;
static uint8_t Mode;
static Nanoseconds LastStatusRead = -1;
static uint8_t LastStatus;

// The video BIOS's 8x8 font, all 256 glyphs in one table, in the VGA ROM segment.
static const FarPtr Font8x8Address = {0x5000, 0xC000};

// Vertical sync lasts 2 of the 449 lines of a frame.
static const Nanoseconds RetraceLength = 2 * 800 * 40000LL / 1007;

// Mode 03h shows attribute colours 0..15 through these DAC entries.
static const uint8_t AttributeMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

DacColor VpcDac(uint8_t index) { return Dac[index]; }
uint8_t VpcVideoMode() { return Mode; }
const FarPtr& VpcFont8x8Address() { return Font8x8Address; }
const uint8_t* VpcFrameBuffer() { return VpcMemory() + 0xA0000; }

uint16_t VpcTextCell(int column, int row)
{
    const uint8_t* cell = VpcMemory() + 0xB8000 + (row * 80 + column) * 2;
    return static_cast<uint16_t>(cell[0] | cell[1] << 8);
}
int VpcCursorColumn() { return VpcMemory()[BdaCursor]; }
int VpcCursorRow() { return VpcMemory()[BdaCursor + 1]; }

bool VpcInRetrace(Nanoseconds time) { return time - FrameStart(FrameAt(time)) < RetraceLength; }

// The EGA's 64 colours, rgbRGB: each primary 2/3 for the low bit, 1/3 for the high one.
static DacColor EgaColor(int index)
{
    auto level = [&](int high, int low) {
        return static_cast<uint8_t>(((index >> high) & 1) * 21 + ((index >> low) & 1) * 42);
    };
    return {level(5, 2), level(4, 1), level(3, 0)};
}

// Mode 13h's default colours: 16 EGA colours, 16 greys, then 24 hues at three
// saturations and three intensities, then 8 blacks.
static void LoadDefault256()
{
    for (int i = 0; i < 16; i++)
        Dac[i] = EgaColor(AttributeMap[i]);
    static const uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; i++)
        Dac[16 + i] = {Greys[i], Greys[i], Greys[i]};
    static const uint8_t Levels[3][3][5] = {
        {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
        {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
        {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
    };
    // Around the colour wheel from blue: level indices of red, green, blue.
    static const uint8_t Wheel[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    int index = 32;
    for (auto& intensity : Levels)
        for (auto& levels : intensity)
            for (auto& hue : Wheel)
                Dac[index++] = {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    for (; index < 256; index++)
        Dac[index] = {0, 0, 0};
}

// Mode 03h loads the EGA's 64 colours; attributes reach them through AttributeMap.
static void LoadTextColors()
{
    for (int i = 0; i < 256; i++)
        Dac[i] = i < 64 ? EgaColor(i) : DacColor{0, 0, 0};
}

void VgaSetMode(uint8_t mode, bool clear)
{
    uint8_t* memory = VpcMemory();
    Mode = mode;
    memory[BdaVideoMode] = mode;
    memory[BdaCursor] = 0;
    memory[BdaCursor + 1] = 0;
    if (mode == 0x13) {
        if (clear)
            memset(memory + 0xA0000, 0, 0x10000);
        LoadDefault256();
    } else {
        if (clear)
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                memory[0xB8000 + i] = ' ';
                memory[0xB8000 + i + 1] = 0x07;
            }
        LoadTextColors();
    }
}

void VgaReset()
{
    DacWriteIndex = DacWriteComponent = DacReadIndex = DacReadComponent = 0;
    LastStatusRead = -1;
    LastStatus = 0;
    VgaSetMode(0x03, true);
    memcpy(VpcMemory() + Linear(Font8x8Address.segment, Font8x8Address.offset), Font8x8, sizeof Font8x8);
}

void VgaPortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3C7:
        DacReadIndex = value;
        DacReadComponent = 0;
        break;
    case 0x3C8:
        DacWriteIndex = value;
        DacWriteComponent = 0;
        break;
    case 0x3C9: {
        // The DAC keeps 6 bits; a colour takes effect when its blue arrives.
        uint8_t level = value & 0x3F;
        if (DacWriteComponent == 0)
            DacLatch.red = level;
        else if (DacWriteComponent == 1)
            DacLatch.green = level;
        else
            DacLatch.blue = level;
        if (++DacWriteComponent == 3) {
            Dac[DacWriteIndex++] = DacLatch;
            DacWriteComponent = 0;
        }
        break;
    }
    default:
        break;
    }
}

// Input status register 1: bit 3 during vertical retrace, bit 0 whenever the
// display is blanked. A program polling the register with no time passing between
// reads gets the next change at once: the clock moves to it instead of spinning.
static uint8_t ReadStatus()
{
    Nanoseconds now = VpcNow();
    uint8_t status = VpcInRetrace(now) ? 0x09 : 0x00;
    if (now == LastStatusRead && status == LastStatus) {
        int64_t frame = FrameAt(now);
        Nanoseconds change = status ? FrameStart(frame) + RetraceLength : FrameStart(frame + 1);
        VpcAdvanceTo(change);
        now = VpcNow();
        status = VpcInRetrace(now) ? 0x09 : 0x00;
    }
    LastStatusRead = now;
    LastStatus = status;
    return status;
}

uint8_t VgaPortIn(uint16_t port)
{
    switch (port) {
    case 0x3DA:
        return ReadStatus();
    case 0x3C7:
        return DacReadComponent ? 0x03 : 0x00; // DAC state: reading
    case 0x3C8:
        return DacWriteIndex;
    case 0x3C9: {
        const DacColor& color = Dac[DacReadIndex];
        uint8_t level = DacReadComponent == 0 ? color.red : DacReadComponent == 1 ? color.green : color.blue;
        if (++DacReadComponent == 3) {
            DacReadIndex++;
            DacReadComponent = 0;
        }
        return level;
    }
    default:
        return 0xFF;
    }
}

static uint32_t Rgb(const DacColor& color)
{
    auto eight = [](uint8_t level) { return static_cast<uint32_t>((level * 255 + 31) / 63); };
    return eight(color.red) << 16 | eight(color.green) << 8 | eight(color.blue);
}

// Text mode: 80x25 cells of 8x16 pixels. The cursor blinks every 8 frames and
// characters with attribute bit 7 every 16, as the VGA does.
static void RenderText(uint32_t* pixels)
{
    int64_t frame = FrameAt(VpcNow());
    bool cursorOn = (frame / 8) % 2 == 0;
    bool blinkOn = (frame / 16) % 2 == 0;
    for (int row = 0; row < 25; row++)
        for (int column = 0; column < 80; column++) {
            uint16_t cell = VpcTextCell(column, row);
            uint8_t character = cell & 0xFF, attribute = cell >> 8;
            uint32_t fore = Rgb(Dac[AttributeMap[attribute & 0x0F]]);
            uint32_t back = Rgb(Dac[AttributeMap[(attribute >> 4) & 0x07]]);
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
    if (Mode == 0x13) {
        width = 320;
        height = 200;
        uint32_t colors[256];
        for (int i = 0; i < 256; i++)
            colors[i] = Rgb(Dac[i]);
        const uint8_t* frame = VpcFrameBuffer();
        for (int i = 0; i < 320 * 200; i++)
            pixels[i] = colors[frame[i]];
    } else {
        width = 640;
        height = 400;
        RenderText(pixels);
    }
}

// The screen from which the intro is started: the DOS prompt, grey on black.
void DrawPromptScreen()
{
    static const char* const Lines[] = {
        "C:\\>CD \\DEMOS\\PEACH",
        "",
        "C:\\DEMOS\\PEACH>INTRO",
    };
    uint8_t* text = VpcMemory() + 0xB8000;
    int row = 0;
    for (const char* line : Lines) {
        for (int column = 0; line[column]; column++)
            text[(row * 80 + column) * 2] = static_cast<uint8_t>(line[column]);
        row++;
    }
    VpcMemory()[BdaCursor] = 0;
    VpcMemory()[BdaCursor + 1] = static_cast<uint8_t>(row);
}
