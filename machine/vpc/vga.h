// The virtual VGA: the DAC with its read and write indices, input status register 1
// on the frame clock, the BIOS mode sets with their standard colours, and the picture
// a monitor shows.
#pragma once
#include <stdint.h>
#include "machine/machine.h"
#include "machine/vga_registers.h"
#include "machine/vpc/clock.h"
#include "machine/vpc/memory.h"

// The frame rate: 25.175 MHz dot clock / (800 dots x 449 lines) = 125,875 / 1,796 Hz,
// about 70.086 frames a second.
const int VgaRateNumerator = 125875;
const int VgaRateDenominator = 1796;

// Frame n's vertical retrace starts here.
Nanoseconds VgaFrameStart(int64_t frame);
// The frame whose retrace started last at `time`.
int64_t VgaFrameAt(Nanoseconds time);
bool VgaInRetrace(Nanoseconds time);

struct DacColor {
    uint8_t red, green, blue;
};
inline bool operator==(const DacColor& a, const DacColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
// A DAC level (6 bits) as the 8 bits a monitor's picture or a PNG holds, rounded.
inline uint8_t DacLevelTo8(uint8_t level) { return static_cast<uint8_t>((level * 255 + 31) / 63); }
inline uint32_t DacColorToRgb(const DacColor& color)
{
    return uint32_t(DacLevelTo8(color.red)) << 16 | uint32_t(DacLevelTo8(color.green)) << 8 | DacLevelTo8(color.blue);
}

// Text mode 03h, 80x25, and the DAC entries its 16 attribute colours show through.
const int TextColumns = 80;
const int TextRows = 25;
extern const uint8_t AttributeMap[16];

// The VGA's registers: the DAC and its indices, the mode, and the last read of the
// input status register.
struct Vga {
    DacColor dac[256];
    uint8_t writeIndex, writeComponent, readIndex, readComponent;
    DacColor latch; // a colour being written takes effect when its blue arrives
    uint8_t mode;
    Nanoseconds lastStatusRead = -1;
    uint8_t lastStatus;
};

// Text mode, memory and DAC as after power-on; frame 0's retrace scheduled.
void VgaPowerOn(Vga& vga, Memory& memory, Clock& clock);
// Frame `frame`'s retrace has started: the next one scheduled.
void VgaRetrace(Clock& clock, int64_t frame);
// The BIOS mode set: memory cleared unless `clear` is false, standard colours loaded,
// the cursor home.
void VgaSetMode(Vga& vga, Memory& memory, uint8_t mode, bool clear);
// The DAC's ports; others read FFh and take no writes. Input status register 1 is below.
void VgaPortOut(Vga& vga, uint16_t port, uint8_t value);
uint8_t VgaPortIn(Vga& vga, uint16_t port);
// Input status register 1 read at `now`.
uint8_t VgaReadStatus(Vga& vga, Nanoseconds now);
// A program polling the status register with no time passing between reads would
// spin for ever: true when a read at `now` repeats the last one, with the time of
// the next change in `change`, for the machine to move its clock on to.
bool VgaStatusRepeats(const Vga& vga, Nanoseconds now, Nanoseconds& change);
// The 8x8 font the video BIOS hands out, and where it lies in memory.
extern const FarPtr Font8x8Address;

// --- What the monitor shows (screen.cpp) ----------------------------------------------
// How text cell (column, row) looks at `frame`: its character and attribute (low 16
// bits), whether the blink hides it and whether the cursor is on it. Cells that look
// the same are drawn the same.
const uint32_t TextLookHidden = 1 << 16;
const uint32_t TextLookCursor = 1 << 17;
uint32_t VgaTextCellLook(const Memory& memory, int column, int row, int64_t frame);
// Draws a cell of that look as its 8x16 pixels' DAC indices, `stride` bytes a row.
void VgaDrawTextCell(uint32_t look, uint8_t* indices, int stride);
// The screen as a monitor shows it at `now`: 320x200 in mode 13h, 640x400 in text
// mode, 0xRRGGBB pixels; width and height are set.
void VgaRenderScreen(const Vga& vga, const Memory& memory, Nanoseconds now, uint32_t* pixels, int& width,
                  int& height); // pixels: room for 640x400
