// PROBE.COM: checks the real-mode side of the machine boundary from inside DOS.
// Each check leaves a line "ok NAME" or "FAIL NAME: detail" on the text screen;
// the exit code is the number of checks that failed.
#include "machine/machine.h"
#include "effects/wave.h"

extern "C" {
void RaiseBreakWithPatterns();
extern uint32_t RegistersAfter[11];
}

// A global with a constructor: the startup code must have run it.
struct Constructed {
    Constructed() : value(0x5EED) {}
    uint16_t value;
};
static Constructed ConstructedGlobal;

// Zero-initialised data the startup code must have cleared.
static uint8_t ClearedBlock[1024];

// What the handlers saw, for the checks to look at afterwards.
struct HandlerView {
    uint16_t calls;
    uint16_t ds, es, ss, cs;
    uint32_t esp;
    uint32_t flags;
    uint8_t biosByte;
};
static volatile HandlerView BreakView;
static volatile HandlerView TickView;

// Check results, printed once the video tests are done with the screen.
const uint8_t MaxChecks = 20;
static const char* CheckName[MaxChecks];
static const char* CheckDetail[MaxChecks];
static uint8_t CheckCount;
static uint8_t FailCount;

static void Record(const char* name, bool passed, const char* detail)
{
    CheckName[CheckCount] = name;
    CheckDetail[CheckCount] = passed ? nullptr : detail;
    ++CheckCount;
    if (!passed) {
        ++FailCount;
    }
}

static void Observe(volatile HandlerView& view)
{
    uint16_t ds, es, ss, cs;
    uint32_t esp, flags;
    asm volatile("movw %%ds, %0\n\tmovw %%es, %1\n\tmovw %%ss, %2\n\tmovw %%cs, %3\n\t"
                 "movl %%esp, %4\n\tpushfl\n\tpopl %5"
                 : "=r"(ds), "=r"(es), "=r"(ss), "=r"(cs), "=r"(esp), "=r"(flags));
    view.ds = ds;
    view.es = es;
    view.ss = ss;
    view.cs = cs;
    view.esp = esp;
    view.flags = flags;
    view.calls = static_cast<uint16_t>(view.calls + 1);
}

// Reads far memory as the intro's handlers may, so FS changes inside the handler.
static void OnBreak()
{
    Observe(BreakView);
    BreakView.biosByte = FarRead(0x40, 0x10);
}

static void OnTick()
{
    Observe(TickView);
}

static uint16_t CodeSegment()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// A handler sees the program's segments, a stack of its own whose ESP has a zero
// high half, and a clear direction flag.
static bool SawProgramState(const volatile HandlerView& view, uint32_t mainEsp)
{
    uint16_t cs = CodeSegment();
    return view.ds == cs && view.es == cs && view.ss == cs && view.cs == cs &&
           view.esp < 0x10000 && (view.flags & 0x400) == 0 &&
           (view.esp > mainEsp + 256 || view.esp + 256 < mainEsp);
}

static bool SameVector(FarPtr a, FarPtr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

static void CheckStartup()
{
    uint32_t esp;
    uint16_t ds, es, ss, controlWord;
    uint32_t flags;
    asm volatile("movl %%esp, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2\n\tmovw %%ss, %3\n\t"
                 "pushfl\n\tpopl %4"
                 : "=r"(esp), "=r"(ds), "=r"(es), "=r"(ss), "=r"(flags));
    asm volatile("fnstcw %0" : "=m"(controlWord));
    bool cleared = true;
    for (uint16_t i = 0; i < sizeof ClearedBlock; ++i) {
        cleared = cleared && ClearedBlock[i] == 0;
    }
    uint16_t cs = CodeSegment();
    Record("startup segments", ds == cs && es == cs && ss == cs && esp < 0x10000 &&
                                   (flags & 0x400) == 0,
           "DS, ES, SS, ESP or DF wrong at entry");
    Record("startup data", ConstructedGlobal.value == 0x5EED && cleared,
           "constructor not run or BSS not zero");
    Record("startup fpu", controlWord == 0x037F, "FPU control word not the FNINIT default");
}

static void CheckBreakEntry()
{
    FarPtr saved = DosGetVector(0x1B);
    FarPtr entry = InterruptEntry(0x1B, OnBreak);
    DosSetVector(0x1B, entry);
    bool installed = SameVector(DosGetVector(0x1B), entry) && entry.segment == CodeSegment();
    uint32_t mainEsp;
    asm volatile("movl %%esp, %0" : "=r"(mainEsp));
    RaiseBreakWithPatterns();
    DosSetVector(0x1B, saved);
    bool restored = SameVector(DosGetVector(0x1B), saved);
    Record("vector set and restore", installed && restored, "INT 21h 25h/35h round trip differs");
    Record("break entry state", BreakView.calls == 1 && SawProgramState(BreakView, mainEsp),
           "handler not run once with program segments, own stack, DF clear");

    static const uint32_t expected[7] = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                                         0x55555555, 0x66666666, 0x77777777};
    bool kept = RegistersAfter[7] == 0 && RegistersAfter[8] == 0x1357 &&
                RegistersAfter[9] == 0x2468 && (RegistersAfter[10] & 0x400) != 0;
    for (uint8_t i = 0; i < 7; ++i) {
        kept = kept && RegistersAfter[i] == expected[i];
    }
    Record("break entry registers", kept, "a register or DF changed across INT 1Bh");
}

static void CheckTickAndWait()
{
    FarPtr saved = DosGetVector(0x1C);
    DosSetVector(0x1C, InterruptEntry(0x1C, OnTick));
    uint32_t mainEsp;
    asm volatile("movl %%esp, %0" : "=r"(mainEsp));
    uint32_t start = BiosTickCount();
    // Two waits in a row, as the fades make them.
    BiosWait(500000);
    BiosWait(500000);
    uint32_t ticks = BiosTickCount() - start;
    DosSetVector(0x1C, saved);
    uint32_t calls = TickView.calls;
    // One second is 18.2 ticks; long BIOS waits in emulators run a little short.
    Record("bios wait", ticks >= 16 && ticks <= 20, "two 0.5 s waits did not take about 18 ticks");
    Record("tick entry", calls + 1 >= ticks && calls <= ticks + 1 && SawProgramState(TickView, mainEsp),
           "1Ch handler missed ticks or ran with the wrong state");
    Record("tick vector restored", SameVector(DosGetVector(0x1C), saved), "1Ch vector not given back");
}

static void CheckFont()
{
    FarPtr font = BiosFont8x8();
    // C4h, the box-drawing horizontal line, lies in the upper half of the table.
    bool line = false;
    bool clean = true;
    for (uint16_t row = 0; row < 8; ++row) {
        uint8_t bits = FarRead(font.segment, static_cast<uint16_t>(font.offset + 8 * 0xC4 + row));
        line = line || bits == 0xFF;
        clean = clean && (bits == 0xFF || bits == 0x00);
    }
    uint8_t letterBits = 0;
    for (uint16_t row = 0; row < 8; ++row) {
        letterBits |= FarRead(font.segment, static_cast<uint16_t>(font.offset + 8 * 'A' + row));
    }
    Record("8x8 font", line && clean && letterBits != 0, "glyph C4h or A not found from the base");
}

static void ReadDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    PortOut(0x3C7, index);
    red = PortIn(0x3C9);
    green = PortIn(0x3C9);
    blue = PortIn(0x3C9);
}

static void CheckVideo()
{
    // Darken colour 1, as a fade would, before the mode set that must reload it.
    PortOut(0x3C8, 1);
    PortOut(0x3C9, 0);
    PortOut(0x3C9, 0);
    PortOut(0x3C9, 0);
    BiosSetVideoMode(0x13);
    uint8_t red, green, blue;
    ReadDac(1, red, green, blue);
    Record("mode set colours", red == 0 && green == 0 && blue == 42, "mode 13h did not load colour 1 (0, 0, 42)");
    bool graphics = BiosVideoMode() == 0x13;
    FarWrite(0xA000, 63999, 0x5A);
    bool memory = FarRead(0xA000, 63999) == 0x5A && FarRead(0xA000, 0) == 0;
    PortOut(0x3C8, 77);
    PortOut(0x3C9, 1);
    PortOut(0x3C9, 32);
    PortOut(0x3C9, 63);
    ReadDac(77, red, green, blue);
    BiosSetVideoMode(0x03);
    Record("mode 13h", graphics && memory, "mode 13h not set or A000h not written");
    Record("dac ports", red == 1 && green == 32 && blue == 63, "DAC read-back differs");
    Record("mode 03h", BiosVideoMode() == 0x03, "text mode not set");
    BiosSetCursor(17, 5);
    Record("cursor", BiosCursorColumn() == 17 && BiosCursorRow() == 5, "cursor read-back differs");
    Record("no key", !BiosKeyAvailable(), "a key is waiting though none was sent");
}

// The start-up code found DOSBox's coprocessor; the fixed-point path that a machine
// without one takes must give the x87's bytes, computed here by this very CPU.
extern "C" uint8_t FpuPresent;
static uint8_t FpuTables[2 * WaveLength + BounceLength];

static void CopyTables(uint8_t* out)
{
    for (uint16_t i = 0; i < WaveLength; ++i) {
        out[i] = WaveA[i];
        out[WaveLength + i] = WaveB[i];
    }
    for (uint16_t i = 0; i < BounceLength; ++i)
        out[2 * WaveLength + i] = BounceTable[i];
}

static void CheckSineTables()
{
    Record("coprocessor found", FpuPresent == 1, "the start-up code found no x87");
    BuildSineTables();
    CopyTables(FpuTables);
    bool references = WaveA[13] == 78 && WaveB[13] == 71 && BounceTable[10] == 163 && BounceTable[48] == 135;
    uint8_t saved = FpuPresent;
    FpuPresent = 0;
    BuildSineTables();
    FpuPresent = saved;
    bool same = true;
    static uint8_t fixed[sizeof FpuTables];
    CopyTables(fixed);
    for (uint16_t i = 0; i < sizeof FpuTables; ++i)
        same = same && fixed[i] == FpuTables[i];
    Record("sine tables", references, "x87 tables differ from the reference bytes");
    Record("sine tables, no x87", same, "fixed-point tables differ from the x87's");
}

static void PrintAt(uint8_t row, uint8_t column, const char* text, uint8_t attribute)
{
    for (; *text != 0 && column < 80; ++text, ++column) {
        uint16_t cell = static_cast<uint16_t>((row * 80 + column) * 2);
        FarWrite(0xB800, cell, static_cast<uint8_t>(*text));
        FarWrite(0xB800, static_cast<uint16_t>(cell + 1), attribute);
    }
}

static void PrintResults()
{
    for (uint8_t i = 0; i < CheckCount; ++i) {
        bool passed = CheckDetail[i] == nullptr;
        PrintAt(i, 0, passed ? "ok" : "FAIL", passed ? 0x07 : 0x0C);
        PrintAt(i, 5, CheckName[i], 0x07);
        if (!passed) {
            PrintAt(i, 30, CheckDetail[i], 0x07);
        }
    }
    BiosSetCursor(0, CheckCount);
}

void IntroMain()
{
    CheckStartup();
    CheckBreakEntry();
    CheckTickAndWait();
    CheckFont();
    CheckVideo();
    CheckSineTables();
    PrintResults();
    DosExit(FailCount);
}
