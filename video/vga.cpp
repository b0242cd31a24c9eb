// VGA and BIOS primitives over the machine boundary.
#include "video/vga.h"

FarPtr RomFont;

// SetVideoMode - INT 10h with AX = mode: service 00h, which clears the screen and
// loads the mode's standard colours.
void SetVideoMode(uint16_t mode) { BiosSetVideoMode(mode); }

// FetchRomFont - INT 10h AX=1130h BH=03h: the 8x8 font of all 256 codes.
void FetchRomFont() { RomFont = BiosFont8x8(); }

// WaitVerticalRetrace - let a retrace in progress end, then wait for the next to begin.
void WaitVerticalRetrace()
{
    while (PortIn(InputStatusPort) & VerticalRetraceBit) {
    }
    while (!(PortIn(InputStatusPort) & VerticalRetraceBit)) {
    }
}

void GetDacColor(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    PortOut(DacReadIndexPort, index);
    red = PortIn(DacDataPort);
    green = PortIn(DacDataPort);
    blue = PortIn(DacDataPort);
}

// DelayMs - INT 15h AH=86h takes the wait in microseconds as a 32-bit count.
void DelayMs(uint16_t ms) { BiosWait(static_cast<uint32_t>(ms) * 1000u); }
