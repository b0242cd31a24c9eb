// The virtual VGA's registers, mode sets and frame clock.
#include "machine/vpc/vga.h"
#include <string.h>

// The code-page-437 8x8 font, converted from an openly licensed console font at build time.
extern const uint8_t Font8x8[256 * 8];

// The video BIOS's 8x8 font, all 256 glyphs in one table, in the VGA ROM segment.
const FarPtr Font8x8Address = {0x5000, 0xC000};

// Vertical sync lasts 2 of the 449 lines of a frame.
static const Nanoseconds RetraceLength = 2 * 800 * 40000LL / 1007;

const uint8_t AttributeMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

Nanoseconds VgaFrameStart(int64_t frame)
{
    return ScaleCount(frame, NsPerSecond * VgaRateDenominator, VgaRateNumerator);
}

int64_t VgaFrameAt(Nanoseconds time)
{
    int64_t frame = ScaleCount(time, VgaRateNumerator, NsPerSecond * VgaRateDenominator);
    while (VgaFrameStart(frame + 1) <= time) // VgaFrameStart rounds down
        frame++;
    while (frame > 0 && VgaFrameStart(frame) > time)
        frame--;
    return frame;
}

bool VgaInRetrace(Nanoseconds time) { return time - VgaFrameStart(VgaFrameAt(time)) < RetraceLength; }

void VgaRetrace(Clock& clock, int64_t frame)
{
    ClockSchedule(clock, VgaFrameStart(frame + 1), EventClass::Retrace, EventTarget::Retrace, frame + 1);
}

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
static void LoadDefault256(DacColor* dac)
{
    for (int i = 0; i < 16; i++)
        dac[i] = EgaColor(AttributeMap[i]);
    static const uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; i++)
        dac[16 + i] = {Greys[i], Greys[i], Greys[i]};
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
                dac[index++] = {levels[hue[0]], levels[hue[1]], levels[hue[2]]};
    for (; index < 256; index++)
        dac[index] = {0, 0, 0};
}

// Mode 03h loads the EGA's 64 colours; attributes reach them through AttributeMap.
static void LoadTextColors(DacColor* dac)
{
    for (int i = 0; i < 256; i++)
        dac[i] = i < 64 ? EgaColor(i) : DacColor{0, 0, 0};
}

void VgaSetMode(Vga& vga, Memory& vpcMemory, uint8_t mode, bool clear)
{
    uint8_t* memory = vpcMemory.bytes;
    vga.mode = mode;
    memory[BdaVideoMode] = mode;
    memory[BdaColumns] = mode <= 0x01 || mode == GraphicsMode ? 40 : 80;
    memory[BdaCursor] = 0;
    memory[BdaCursor + 1] = 0;
    if (mode == GraphicsMode) {
        if (clear)
            memset(memory + FrameBufferAddress, 0, 0x10000);
        LoadDefault256(vga.dac);
    } else {
        if (clear)
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                memory[TextAddress + i] = ' ';
                memory[TextAddress + i + 1] = 0x07;
            }
        LoadTextColors(vga.dac);
    }
}

void VgaPowerOn(Vga& vga, Memory& memory, Clock& clock)
{
    VgaSetMode(vga, memory, TextMode, true);
    memcpy(memory.bytes + Linear(Font8x8Address.segment, Font8x8Address.offset), Font8x8, sizeof Font8x8);
    ClockSchedule(clock, VgaFrameStart(0), EventClass::Retrace, EventTarget::Retrace, 0);
}

void VgaPortOut(Vga& vga, uint16_t port, uint8_t value)
{
    switch (port) {
    case DacReadIndexPort:
        vga.readIndex = value;
        vga.readComponent = 0;
        break;
    case DacWriteIndexPort:
        vga.writeIndex = value;
        vga.writeComponent = 0;
        break;
    case DacDataPort: {
        // The DAC keeps 6 bits; a colour takes effect when its blue arrives.
        uint8_t level = value & 0x3F;
        if (vga.writeComponent == 0)
            vga.latch.red = level;
        else if (vga.writeComponent == 1)
            vga.latch.green = level;
        else
            vga.latch.blue = level;
        if (++vga.writeComponent == 3) {
            vga.dac[vga.writeIndex++] = vga.latch;
            vga.writeComponent = 0;
        }
        break;
    }
    default:
        break;
    }
}

static uint8_t StatusAt(Nanoseconds time) { return VgaInRetrace(time) ? VerticalRetraceBit | DisplayBlankedBit : 0x00; }

bool VgaStatusRepeats(const Vga& vga, Nanoseconds now, Nanoseconds& change)
{
    uint8_t status = StatusAt(now);
    if (now != vga.lastStatusRead || status != vga.lastStatus)
        return false;
    int64_t frame = VgaFrameAt(now);
    change = status ? VgaFrameStart(frame) + RetraceLength : VgaFrameStart(frame + 1);
    return true;
}

uint8_t VgaReadStatus(Vga& vga, Nanoseconds now)
{
    vga.lastStatusRead = now;
    vga.lastStatus = StatusAt(now);
    return vga.lastStatus;
}

uint8_t VgaPortIn(Vga& vga, uint16_t port)
{
    switch (port) {
    case DacReadIndexPort:
        return vga.readComponent ? 0x03 : 0x00; // DAC state: reading
    case DacWriteIndexPort:
        return vga.writeIndex;
    case DacDataPort: {
        const DacColor& color = vga.dac[vga.readIndex];
        uint8_t level = vga.readComponent == 0 ? color.red : vga.readComponent == 1 ? color.green : color.blue;
        if (++vga.readComponent == 3) {
            vga.readIndex++;
            vga.readComponent = 0;
        }
        return level;
    }
    default:
        return 0xFF;
    }
}
