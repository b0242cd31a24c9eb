// The text console: colours, output, line ends, key reads and Ctrl-Break.
#include "runtime/console.h"
#include "runtime/shutdown.h"
#include "tests/support/machine_fixture.h"
#include "session/key_script.h"
#include "video/vga.h"

namespace {

// A text cell holds the character in its low byte and the attribute in its high byte, so 0x0720 is
// a space in grey on black.
uint8_t Attribute(int column, int row) { return VpcTextCell(column, row) >> 8; }
char Character(int column, int row) { return static_cast<char>(VpcTextCell(column, row) & 0xFF); }

// True only when both offset and segment match the BIOS's bare IRET entry.
bool IsBiosDefault(uint8_t vector)
{
    FarPtr now = DosGetVector(vector), bios = BiosIret;
    return now.offset == bios.offset && now.segment == bios.segment;
}

class ConsoleTest : public MachineTest {
protected:
    // Without the prompt the fixture otherwise leaves on screen, rows and colours start blank.
    void StartOnBlankScreen()
    {
        VpcConfig config;
        config.promptScreen = false;
        StartMachine(config);
    }
};

// CountTick, hooked on 0x1C, shows that the timer tick ran; RestoreTick, the end hook, counts its
// calls and puts the saved 0x1C vector back.
int TickCalls;
void CountTick() { TickCalls++; }
FarPtr SavedTick;
int ShutdownCalls;
void RestoreTick()
{
    ShutdownCalls++;
    DosSetVector(0x1C, SavedTick);
}

} // namespace

TEST_F(ConsoleTest, TakesTheColorUnderTheCursorWithoutBlinkAndKeepsTheBackground)
{
    StartOnBlankScreen();
    // Attribute byte of zero-based column 5, row 2: 0xB8000 + (2*80+5)*2 + 1. 0x9E is blink 0x80,
    // blue background 1, yellow E.
    VpcMemory()[0xB8000 + (2 * 80 + 5) * 2 + 1] = 0x9E; // blinking yellow on blue
    BiosSetCursor(5, 2);
    ConsoleInit();
    WriteChar('x');
    // The blink bit is dropped: 0x9E & 0x7F = 0x1E.
    EXPECT_EQ(Attribute(5, 2), 0x1E);
    TextColor(4);
    WriteChar('y');
    // The background 1 is kept and foreground 4 set, giving 0x14.
    EXPECT_EQ(Attribute(6, 2), 0x14);
    EXPECT_EQ(Character(6, 2), 'y');
    // Counted from 1: BiosSetCursor(5, 2) is column 6, and two characters on it is 8.
    EXPECT_EQ(WhereX(), 8);
    EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleTest, SwitchesAGraphicsScreenToColorText)
{
    SetVideoMode(0x13);
    ConsoleInit();
    EXPECT_EQ(VpcVideoMode(), 0x03);
    // One event for the test's switch to 0x13, one for ConsoleInit's switch to 0x03.
    EXPECT_EQ(EventsOf(TraceKind::Mode).size(), 2u);
}

TEST_F(ConsoleTest, KeepsTheTextScreenItFinds)
{
    ConsoleInit();
    EXPECT_EQ(EventsOf(TraceKind::Mode).size(), 0u);
    EXPECT_EQ(Character(0, 0), 'C'); // the prompt is still there
}

TEST_F(ConsoleTest, WritesWrapAtTheRightEdgeAndLineEndsScrollAtTheBottom)
{
    StartOnBlankScreen();
    ConsoleInit();
    // A character in the last column moves the cursor to the start of the next row.
    GotoXY(80, 2);
    WriteChar('a');
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 3);
    GotoXY(1, 1);
    WriteChar('t');
    GotoXY(1, 25);
    WriteChar('b');
    WriteLineEnd();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
    EXPECT_EQ(Character(0, 23), 'b');      // moved up one row
    EXPECT_EQ(Character(79, 0), 'a');      // row 2 became row 1
    EXPECT_EQ(VpcTextCell(0, 24), 0x0720); // a blank bottom row
}

TEST_F(ConsoleTest, ReadKeyWaitsForTheNextKeystroke)
{
    ConsoleInit();
    ScriptKey(2 * NsPerSecond, {Key::Letter, 'q'});
    uint16_t key = ReadKey();
    // Scan code 0x10 high, ASCII 0x71 low; the clock shows ReadKey waited for the scripted key.
    EXPECT_EQ(key, 0x1071);
    EXPECT_EQ(VpcNow(), 2 * NsPerSecond);
}

TEST_F(ConsoleTest, CtrlBreakActsAtTheNextReadOrWrite)
{
    enum Moment { AtRead, AtWrite, AtLineEnd };
    for (Moment moment : {AtRead, AtWrite, AtLineEnd}) {
        StartOnBlankScreen();
        TickCalls = ShutdownCalls = 0;
        ConsoleInit();
        SavedTick = DosGetVector(0x1C);
        DosSetVector(0x1C, InterruptEntry(0x1C, CountTick));
        AddEndHook(RestoreTick);
        GotoXY(10, 4);
        ScriptKey(1 * NsPerSecond, {Key::Letter, 'a'});
        ScriptKey(2 * NsPerSecond, {Key::CtrlBreak, 0});
        ScriptKey(3 * NsPerSecond, {Key::Letter, 'b'});
        // The break at 2 s falls inside the delay; the next read or write ends the run at 2.5 s,
        // though 'a' waits in the buffer.
        int code = RunToExit([&] {
            DelayMs(2500); // the break is only noted here
            if (moment == AtRead)
                ReadKey();
            else if (moment == AtWrite)
                WriteChar('z');
            else
                WriteLineEnd();
        });
        EXPECT_EQ(code, 255) << moment;
        // '^C' is echoed at zero-based (9, 3), where GotoXY(10, 4) put the cursor, then a line
        // end.
        EXPECT_EQ(Character(9, 3), '^') << moment;
        EXPECT_EQ(Character(10, 3), 'C') << moment;
        EXPECT_EQ(WhereX(), 1) << moment;
        EXPECT_EQ(WhereY(), 5) << moment;
        EXPECT_EQ(VpcBufferedKeys(), 0) << moment;
        EXPECT_TRUE(IsBiosDefault(0x1B)) << moment;
        EXPECT_TRUE(IsBiosDefault(0x1C)) << moment;
        EXPECT_EQ(ShutdownCalls, 1) << moment;
        EXPECT_GT(TickCalls, 0) << moment;
        std::vector<TraceEvent> exits = EventsOf(TraceKind::Exit);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].time, 2500 * NsPerMs) << moment;
    }
    // RestoreTick was registered in each pass.
    RemoveEndHook(RestoreTick);
}
