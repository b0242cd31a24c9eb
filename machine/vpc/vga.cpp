// The virtual VGA's registers, mode sets and frame clock.
#include "machine/vpc/vga.h"
#include <string.h>
#include <vector>
#include "machine/vpc/memory.h"

// The code-page-437 8x8 font, converted from an openly licensed console font at build time.
extern const uint8_t Font8x8[256 * 8];

static DacColor Dac[256];
static uint8_t DacWriteIndex, DacWriteComponent, DacReadIndex, DacReadComponent;
static DacColor DacLatch;
static uint8_t Mode;
static Nanoseconds LastStatusRead = -1;
static uint8_t LastStatus;
static std::vector<std::function<void(int64_t)>> RetraceObservers;

// The video BIOS's 8x8 font, all 256 glyphs in one table, in the VGA ROM segment.
static const FarPtr Font8x8Address = {0x5000, 0xC000};

// Vertical sync lasts 2 of the 449 lines of a frame.
static const Nanoseconds RetraceLength = 2 * 800 * 40000LL / 1007;

const uint8_t AttributeMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

Nanoseconds FrameStart(int64_t frame)
{
    return ScaleCount(frame, NsPerSecond * VgaRateDenominator, VgaRateNumerator);
}

int64_t FrameAt(Nanoseconds time)
{
    int64_t frame = ScaleCount(time, VgaRateNumerator, NsPerSecond * VgaRateDenominator);
    while (FrameStart(frame + 1) <= time) // FrameStart rounds down
        frame++;
    while (frame > 0 && FrameStart(frame) > time)
        frame--;
    return frame;
}

bool VpcInRetrace(Nanoseconds time) { return time - FrameStart(FrameAt(time)) < RetraceLength; }

DacColor VpcDac(uint8_t index) { return Dac[index]; }
uint8_t VpcVideoMode() { return Mode; }
const FarPtr& VpcFont8x8Address() { return Font8x8Address; }
void VpcOnRetrace(std::function<void(int64_t)> observer) { RetraceObservers.push_back(std::move(observer)); }

static void Retrace(int64_t frame)
{
    ClockSchedule(FrameStart(frame + 1), EventClass::Retrace, [frame] { Retrace(frame + 1); });
    for (auto& observer : RetraceObservers)
        observer(frame);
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
    memory[BdaColumns] = mode <= 0x01 || mode == GraphicsMode ? 40 : 80;
    memory[BdaCursor] = 0;
    memory[BdaCursor + 1] = 0;
    if (mode == GraphicsMode) {
        if (clear)
            memset(memory + FrameBufferAddress, 0, 0x10000);
        LoadDefault256();
    } else {
        if (clear)
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                memory[TextAddress + i] = ' ';
                memory[TextAddress + i + 1] = 0x07;
            }
        LoadTextColors();
    }
}

void VgaReset()
{
    DacWriteIndex = DacWriteComponent = DacReadIndex = DacReadComponent = 0;
    LastStatusRead = -1;
    LastStatus = 0;
    RetraceObservers.clear();
    VgaSetMode(TextMode, true);
    memcpy(VpcMemory() + Linear(Font8x8Address.segment, Font8x8Address.offset), Font8x8, sizeof Font8x8);
    ClockSchedule(FrameStart(0), EventClass::Retrace, [] { Retrace(0); });
}

void VgaPortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case DacReadIndexPort:
        DacReadIndex = value;
        DacReadComponent = 0;
        break;
    case DacWriteIndexPort:
        DacWriteIndex = value;
        DacWriteComponent = 0;
        break;
    case DacDataPort: {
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

// A program polling the status register with no time passing between reads gets
// the next change at once: the clock moves to it instead of spinning.
static uint8_t ReadStatus()
{
    const uint8_t InRetrace = VerticalRetraceBit | DisplayBlankedBit;
    Nanoseconds now = VpcNow();
    uint8_t status = VpcInRetrace(now) ? InRetrace : 0x00;
    if (now == LastStatusRead && status == LastStatus) {
        int64_t frame = FrameAt(now);
        Nanoseconds change = status ? FrameStart(frame) + RetraceLength : FrameStart(frame + 1);
        VpcAdvanceTo(change);
        now = VpcNow();
        status = VpcInRetrace(now) ? InRetrace : 0x00;
    }
    LastStatusRead = now;
    LastStatus = status;
    return status;
}

uint8_t VgaPortIn(uint16_t port)
{
    switch (port) {
    case InputStatusPort:
        return ReadStatus();
    case DacReadIndexPort:
        return DacReadComponent ? 0x03 : 0x00; // DAC state: reading
    case DacWriteIndexPort:
        return DacWriteIndex;
    case DacDataPort: {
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
