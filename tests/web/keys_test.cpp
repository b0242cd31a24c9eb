// The page's keys against the window's: the same key, pressed and let go with the same
// modifiers, gives the PC the same make and break codes and the same keystroke, both
// being read from the PC keys' table (the page names keys by KeyboardEvent.code, the
// window by SDL's scancodes).
#include <SDL.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "machine/vpc/pc_keys.h"
#include "machine/vpc/vpc.h"
#include "native/window/input.h"
#include "native/window/window.h"
#include "tests/support/test_machine.h"
#include "web/front.h"
#include "web/page.h"

namespace {

struct SameKey {
    SDL_Scancode window;
    const char* page; // KeyboardEvent.code
    bool shift, ctrl;
};

const SameKey SameKeys[] = {
    {SDL_SCANCODE_A, "KeyA", false, false},
    {SDL_SCANCODE_Z, "KeyZ", true, false},
    {SDL_SCANCODE_C, "KeyC", false, true},
    {SDL_SCANCODE_1, "Digit1", true, false},
    {SDL_SCANCODE_0, "Digit0", false, false},
    {SDL_SCANCODE_SPACE, "Space", false, false},
    {SDL_SCANCODE_RETURN, "Enter", false, false},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter", false, false},
    {SDL_SCANCODE_ESCAPE, "Escape", false, false},
    {SDL_SCANCODE_BACKSPACE, "Backspace", false, false},
    {SDL_SCANCODE_TAB, "Tab", false, false},
    {SDL_SCANCODE_GRAVE, "Backquote", true, false},
    {SDL_SCANCODE_SLASH, "Slash", true, false},
    {SDL_SCANCODE_APOSTROPHE, "Quote", false, false},
    {SDL_SCANCODE_LSHIFT, "ShiftLeft", false, false},
    {SDL_SCANCODE_RSHIFT, "ShiftRight", false, false},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock", false, false},
    {SDL_SCANCODE_F1, "F1", false, false},
    {SDL_SCANCODE_F10, "F10", false, false},
    {SDL_SCANCODE_UP, "ArrowUp", false, false},
    {SDL_SCANCODE_PAGEDOWN, "PageDown", false, false},
    {SDL_SCANCODE_DELETE, "Delete", false, false},
    {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply", false, false},
    {SDL_SCANCODE_F12, "F12", false, false}, // the PC has no code for it: nothing reaches it
};

// What the PC saw: its port 60h's codes in order, then the BIOS buffer's keystrokes.
struct Seen {
    std::vector<uint32_t> codes;
    std::vector<uint16_t> keystrokes;
};

Seen SeenByThePc()
{
    Seen seen;
    for (const TraceEvent& event : VpcTraceEvents())
        if (event.kind == TraceKind::Key)
            seen.codes.push_back(event.b);
    while (VpcHasKey())
        seen.keystrokes.push_back(VpcTakeKey());
    return seen;
}

void SwitchOn()
{
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);
}

// Ctrl and Shift held round the key, as a person presses them.
Seen PressInWindow(const SameKey& key)
{
    SwitchOn();
    InputReset({[] {}, [] {}, [] {}});
    Uint16 held = (key.shift ? KMOD_LSHIFT : 0) | (key.ctrl ? KMOD_LCTRL : 0);
    auto send = [](SDL_Scancode code, bool down, Uint16 mod) {
        SDL_KeyboardEvent event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.keysym.scancode = code;
        event.keysym.mod = mod;
        WindowHandleKey(event);
    };
    if (key.ctrl)
        send(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
    if (key.shift)
        send(SDL_SCANCODE_LSHIFT, true, held);
    send(key.window, true, held);
    send(key.window, false, held);
    if (key.shift)
        send(SDL_SCANCODE_LSHIFT, false, held & ~KMOD_LSHIFT);
    if (key.ctrl)
        send(SDL_SCANCODE_LCTRL, false, 0);
    InputReset({WindowToggleFullscreen, WindowSaveScreenshot, WindowTogglePanel});
    return SeenByThePc();
}

Seen PressOnPage(const SameKey& key)
{
    SwitchOn();
    int held = (key.shift ? KeyShiftHeld : 0) | (key.ctrl ? KeyCtrlHeld : 0);
    if (key.ctrl)
        PressPageKey(KeyMake | KeyCtrlHeld, "ControlLeft");
    if (key.shift)
        PressPageKey(KeyMake | held, "ShiftLeft");
    PressPageKey(KeyMake | held, key.page);
    PressPageKey(KeyBreak | held, key.page);
    if (key.shift)
        PressPageKey(KeyBreak | (held & ~KeyShiftHeld), "ShiftLeft");
    if (key.ctrl)
        PressPageKey(KeyBreak, "ControlLeft");
    return SeenByThePc();
}

TEST(PageKeys, GiveThePcWhatTheWindowsGive)
{
    for (const SameKey& key : SameKeys) {
        Seen window = PressInWindow(key), page = PressOnPage(key);
        EXPECT_EQ(page.codes, window.codes) << key.page;
        EXPECT_EQ(page.keystrokes, window.keystrokes) << key.page;
        // A key the PC has reaches it, made and broken.
        const PcKey* pc = PcKeyByCode(key.page);
        if (pc && !key.ctrl && !key.shift)
            EXPECT_EQ(page.codes, (std::vector<uint32_t>{pc->scan, pc->scan | 0x80u})) << key.page;
    }
}

TEST(PageKeys, CtrlBreakIsTheBiosBreak)
{
    SwitchOn();
    PressPageKey(KeyCtrlBreak, "");
    EXPECT_EQ(SeenByThePc().keystrokes, std::vector<uint16_t>{0x0000});
}

// The page keeps as its own every key the PC lacks: the list it gets names each of the
// PC's keys, once.
TEST(PageKeys, ThePageKnowsEveryKeyOfThePc)
{
    std::istringstream list(PageKeyCodes());
    std::vector<std::string> codes;
    for (std::string code; list >> code;)
        codes.push_back(code);
    ASSERT_EQ(codes.size(), static_cast<size_t>(PcKeyCount));
    for (int i = 0; i < PcKeyCount; i++)
        EXPECT_EQ(codes[i], PcKeys[i].code);
}

} // namespace
