// The window's keyboard: SDL key events in, PC make and break codes and BIOS
// keystrokes out, with Ctrl and Alt held back until it is clear that they are not
// part of one of the window's own keys (Alt+Enter, Ctrl+F5, Ctrl+F2, Ctrl+Break).
#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>
#include "machine/vpc/vpc.h"
#include "native/window/input.h"
#include "native/window/window.h"
#include "tests/support/test_machine.h"

namespace {

// One SDL keyboard event as the test feeds it to WindowHandleKey; the steps of a case are sent in
// order, so a case can release Ctrl before F5 or F2 to show the window still claims the key.
struct Step {
    SDL_Scancode code;
    bool down;
    Uint16 mod; // the modifiers SDL reports held with the event
    // Marks SDL auto-repeat: repeated downs of a Ctrl that has not yet reached the PC add no
    // codes, while a repeat after Ctrl C sends a second 0x1D, because Ctrl has by then been sent.
    bool repeat;
};

// The whole expected outcome of one case: what the PC saw on port 60h, what landed in the BIOS
// buffer, and how often each window action ran.
struct InputCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint32_t> codes;      // make and break codes the PC's port 60h sees, in order
    std::vector<uint16_t> keystrokes; // in the BIOS buffer: scan code high, ASCII low
    // Counts of calls to the three callbacks that the test installs with InputReset, in the order
    // fullscreen, screenshot, panel.
    int fullscreens, screenshots, panels;
};

// Left-hand modifier masks under short names so the rows of the table stay readable.
const Uint16 C = KMOD_LCTRL, A = KMOD_LALT, S = KMOD_LSHIFT;

// In CtrlC, Ctrl is held back until C comes, then sent as 0x1D ahead of C's 0x2E, and the
// keystroke 0x2E03 carries C's scan code in its high byte.
const InputCase InputCases[] = {
    {"ALoneCtrlTapReachesThePcAtItsRelease",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_LCTRL, false, 0, false}},
     {0x1D, 0x9D}, {}, 0, 0, 0},
    {"CtrlAutoRepeatUnsentIsHeldBack",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_LCTRL, true, C, true},
      {SDL_SCANCODE_LCTRL, true, C, true}, {SDL_SCANCODE_LCTRL, false, 0, false}},
     {0x1D, 0x9D}, {}, 0, 0, 0},
    {"CtrlCReachesThePcAsCtrlThenAControlCode",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_C, true, C, false}, {SDL_SCANCODE_C, false, C, false},
      {SDL_SCANCODE_LCTRL, true, C, true}, {SDL_SCANCODE_LCTRL, false, 0, false}},
     {0x1D, 0x2E, 0xAE, 0x1D, 0x9D}, {0x2E03}, 0, 0, 0},
    {"CtrlF5SavesTheScreenAndThePcSeesNothing",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_F5, true, C, false}, {SDL_SCANCODE_F5, false, C, false},
      {SDL_SCANCODE_LCTRL, false, 0, false}},
     {}, {}, 0, 1, 0},
    {"F5ReleasedAfterCtrlIsStillTheWindows",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_F5, true, C, false}, {SDL_SCANCODE_LCTRL, false, 0, false},
      {SDL_SCANCODE_F5, false, 0, false}},
     {}, {}, 0, 1, 0},
    {"AltEnterTogglesFullscreenWithNoKeystroke",
     {{SDL_SCANCODE_LALT, true, A, false}, {SDL_SCANCODE_RETURN, true, A, false},
      {SDL_SCANCODE_RETURN, false, A, false}, {SDL_SCANCODE_LALT, false, 0, false}},
     {}, {}, 1, 0, 0},
    {"CtrlPauseIsCtrlBreakWithCtrlSentOnce",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_PAUSE, true, C, false},
      {SDL_SCANCODE_PAUSE, false, C, false}, {SDL_SCANCODE_LCTRL, false, 0, false}},
     {0x1D, 0x46, 0xC6, 0x9D}, {0x0000}, 0, 0, 0},
    {"ShiftIsAPcKeyOfItsOwnAndShiftsTheLetter",
     {{SDL_SCANCODE_LSHIFT, true, S, false}, {SDL_SCANCODE_A, true, S, false}, {SDL_SCANCODE_A, false, S, false},
      {SDL_SCANCODE_LSHIFT, false, 0, false}},
     {0x2A, 0x1E, 0x9E, 0xAA}, {0x1E41}, 0, 0, 0},
    {"AltReachesThePcBeforeTheKeyItModifies",
     {{SDL_SCANCODE_LALT, true, A, false}, {SDL_SCANCODE_X, true, A, false}, {SDL_SCANCODE_X, false, A, false},
      {SDL_SCANCODE_LALT, false, 0, false}},
     {0x38, 0x2D, 0xAD, 0xB8}, {0x2D78}, 0, 0, 0},
    {"RightAltIsAltToo",
     {{SDL_SCANCODE_RALT, true, KMOD_RALT, false}, {SDL_SCANCODE_RALT, false, 0, false}},
     {0x38, 0xB8}, {}, 0, 0, 0},
    {"CtrlF2OpensOrClosesThePanelAndThePcSeesNothing",
     {{SDL_SCANCODE_LCTRL, true, C, false}, {SDL_SCANCODE_F2, true, C, false}, {SDL_SCANCODE_F2, false, C, false},
      {SDL_SCANCODE_F2, true, C, false}, {SDL_SCANCODE_F2, false, C, false}, {SDL_SCANCODE_LCTRL, false, 0, false}},
     {}, {}, 0, 0, 2},
    {"F2ReleasedAfterCtrlIsStillTheWindows",
     {{SDL_SCANCODE_RCTRL, true, KMOD_RCTRL, false}, {SDL_SCANCODE_F2, true, KMOD_RCTRL, false},
      {SDL_SCANCODE_RCTRL, false, 0, false}, {SDL_SCANCODE_F2, false, 0, false}},
     {}, {}, 0, 0, 1},
    {"F2WithoutCtrlIsThePcs",
     {{SDL_SCANCODE_F2, true, 0, false}, {SDL_SCANCODE_F2, false, 0, false}},
     {0x3C, 0xBC}, {0x3C00}, 0, 0, 0},
    {"AKeyThePcHasNoCodeForIsIgnored",
     {{SDL_SCANCODE_F12, true, 0, false}, {SDL_SCANCODE_F12, false, 0, false}},
     {}, {}, 0, 0, 0},
};

// Kept at file scope so that the capture-free lambdas given to InputReset can count into them.
int Fullscreens, Screenshots, Panels;

class WindowKeys : public ::testing::TestWithParam<InputCase> {};

TEST_P(WindowKeys, ReachThePcOrTheWindow)
{
    const InputCase& c = GetParam();
    // A freshly powered machine with tracing on, so that each case reads only its own key events
    // and an empty BIOS buffer.
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);
    // Cleared before every case because these globals outlive each parameterized run.
    Fullscreens = Screenshots = Panels = 0;
    InputReset({[] { Fullscreens++; }, [] { Screenshots++; }, [] { Panels++; }});
    for (const Step& step : c.steps) {
        SDL_KeyboardEvent event{};
        event.type = step.down ? SDL_KEYDOWN : SDL_KEYUP;
        event.repeat = step.repeat;
        event.keysym.scancode = step.code;
        event.keysym.mod = step.mod;
        WindowHandleKey(event);
    }
    std::vector<uint32_t> codes;
    // Only Key events are kept, and their b field holds the code the PC read.
    for (const TraceEvent& event : VpcTraceEvents())
        if (event.kind == TraceKind::Key)
            codes.push_back(event.b);
    std::vector<uint16_t> keystrokes;
    // Drains the BIOS buffer in order, so the machine ends each case with no keys left.
    while (VpcHasKey())
        keystrokes.push_back(VpcTakeKey());
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(keystrokes, c.keystrokes);
    EXPECT_EQ(Fullscreens, c.fullscreens);
    EXPECT_EQ(Screenshots, c.screenshots);
    EXPECT_EQ(Panels, c.panels);
    // Puts the window's own actions back after the checks; a failed EXPECT does not return early,
    // so this line always runs.
    InputReset({WindowToggleFullscreen, WindowSaveScreenshot, WindowTogglePanel});
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, WindowKeys, ::testing::ValuesIn(InputCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
