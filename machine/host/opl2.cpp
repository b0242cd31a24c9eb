// The OPL2 at 388h/389h. A silent stand-in until the emulator is wired in.
#include "machine/host/opl2.h"

static uint8_t OplIndex;
static AudioSink Sink;

void Opl2Reset(bool) { OplIndex = 0; }
void Opl2WriteIndex(uint8_t value) { OplIndex = value; }
void Opl2WriteData(uint8_t) {}
uint8_t Opl2ReadStatus() { return 0xFF; }
void Opl2RenderTo(Nanoseconds) {}
void Opl2SetSink(AudioSink sink) { Sink = sink; }
