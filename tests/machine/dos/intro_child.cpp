// Running INTRO.COM as a child process under a timer hook that follows its stages.
#include "tests/machine/dos/helper.h"

extern "C" uint16_t ExecIntro();

volatile IntroStage Stage;
volatile uint16_t StageTicks;

static FarPtr SavedTimer;
static InterruptHandler TickHandler;
static uint8_t GraphicsScanCode;

static void Enter(IntroStage stage)
{
    Stage = stage;
    StageTicks = 0;
}

// The BIOS's mode byte tells the stages apart, and port 60h's last scan code, as
// in the intro's own loop, tells when the graphics stage's key came.
static void FollowStage()
{
    uint8_t mode = FarRead(0x40, 0x49);
    if (Stage == IntroStage::Starting && mode == 0x13) {
        GraphicsScanCode = PortIn(0x60);
        Enter(IntroStage::Graphics);
    } else if (Stage == IntroStage::Graphics && PortIn(0x60) != GraphicsScanCode) {
        Enter(IntroStage::AfterKey);
    } else if (Stage == IntroStage::AfterKey && mode == 0x03) {
        Enter(IntroStage::TextAgain);
    }
    StageTicks = static_cast<uint16_t>(StageTicks + 1);
}

// The BIOS's timer interrupt first, so the tick count is the one the intro sees.
static void OnTimer()
{
    asm volatile("pushfw\n\tlcallw *%0" : : "m"(SavedTimer) : "memory");
    FollowStage();
    if (TickHandler)
        TickHandler();
}

static bool SameVector(FarPtr a, FarPtr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

uint8_t RunIntro(InterruptHandler onTick)
{
    if (!DosResize(ProgramSegment(), 0x1000))
        return 253;
    FarPtr breakVector = DosGetVector(0x1B);
    FarPtr tickVector = DosGetVector(0x1C);
    Enter(IntroStage::Starting);
    TickHandler = onTick;
    SavedTimer = DosGetVector(0x08);
    DosSetVector(0x08, InterruptEntry(0x08, OnTimer));
    uint16_t error = ExecIntro();
    DosSetVector(0x08, SavedTimer);
    if (error != 0)
        return 253;
    uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    bool restored = SameVector(DosGetVector(0x1B), breakVector) && SameVector(DosGetVector(0x1C), tickVector);
    return restored ? static_cast<uint8_t>(ax) : 254;
}
