// The window's keyboard: SDL key events become PC scan codes and BIOS keystrokes.
#include <SDL.h>
#include <string.h>
#include "machine/vpc/vpc.h"
#include "native/window/input.h"
#include "native/window/window.h"

struct PcKey {
    SDL_Scancode sdl;
    uint8_t scan;
    char ascii;
    char shifted;
};

// Set-1 scan codes of the keys a person is likely to press at the intro (Ctrl and Alt
// are below).
static const PcKey PcKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B}, {SDL_SCANCODE_1, 0x02, '1', '!'}, {SDL_SCANCODE_2, 0x03, '2', '@'},
    {SDL_SCANCODE_3, 0x04, '3', '#'}, {SDL_SCANCODE_4, 0x05, '4', '$'}, {SDL_SCANCODE_5, 0x06, '5', '%'},
    {SDL_SCANCODE_6, 0x07, '6', '^'}, {SDL_SCANCODE_7, 0x08, '7', '&'}, {SDL_SCANCODE_8, 0x09, '8', '*'},
    {SDL_SCANCODE_9, 0x0A, '9', '('}, {SDL_SCANCODE_0, 0x0B, '0', ')'}, {SDL_SCANCODE_MINUS, 0x0C, '-', '_'},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+'}, {SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08}, {SDL_SCANCODE_TAB, 0x0F, 0x09, 0},
    {SDL_SCANCODE_Q, 0x10, 'q', 'Q'}, {SDL_SCANCODE_W, 0x11, 'w', 'W'}, {SDL_SCANCODE_E, 0x12, 'e', 'E'},
    {SDL_SCANCODE_R, 0x13, 'r', 'R'}, {SDL_SCANCODE_T, 0x14, 't', 'T'}, {SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    {SDL_SCANCODE_U, 0x16, 'u', 'U'}, {SDL_SCANCODE_I, 0x17, 'i', 'I'}, {SDL_SCANCODE_O, 0x18, 'o', 'O'},
    {SDL_SCANCODE_P, 0x19, 'p', 'P'}, {SDL_SCANCODE_RETURN, 0x1C, '\r', '\r'},
    {SDL_SCANCODE_A, 0x1E, 'a', 'A'}, {SDL_SCANCODE_S, 0x1F, 's', 'S'},
    {SDL_SCANCODE_D, 0x20, 'd', 'D'}, {SDL_SCANCODE_F, 0x21, 'f', 'F'}, {SDL_SCANCODE_G, 0x22, 'g', 'G'},
    {SDL_SCANCODE_H, 0x23, 'h', 'H'}, {SDL_SCANCODE_J, 0x24, 'j', 'J'}, {SDL_SCANCODE_K, 0x25, 'k', 'K'},
    {SDL_SCANCODE_L, 0x26, 'l', 'L'}, {SDL_SCANCODE_LSHIFT, 0x2A, 0, 0}, {SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    {SDL_SCANCODE_X, 0x2D, 'x', 'X'}, {SDL_SCANCODE_C, 0x2E, 'c', 'C'}, {SDL_SCANCODE_V, 0x2F, 'v', 'V'},
    {SDL_SCANCODE_B, 0x30, 'b', 'B'}, {SDL_SCANCODE_N, 0x31, 'n', 'N'}, {SDL_SCANCODE_M, 0x32, 'm', 'M'},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<'}, {SDL_SCANCODE_PERIOD, 0x34, '.', '>'}, {SDL_SCANCODE_SLASH, 0x35, '/', '?'},
    {SDL_SCANCODE_RSHIFT, 0x36, 0, 0}, {SDL_SCANCODE_SPACE, 0x39, ' ', ' '},
    {SDL_SCANCODE_F1, 0x3B, 0, 0}, {SDL_SCANCODE_F2, 0x3C, 0, 0}, {SDL_SCANCODE_F3, 0x3D, 0, 0},
    {SDL_SCANCODE_F4, 0x3E, 0, 0}, {SDL_SCANCODE_F5, 0x3F, 0, 0}, {SDL_SCANCODE_F6, 0x40, 0, 0},
    {SDL_SCANCODE_F7, 0x41, 0, 0}, {SDL_SCANCODE_F8, 0x42, 0, 0}, {SDL_SCANCODE_F9, 0x43, 0, 0},
    {SDL_SCANCODE_F10, 0x44, 0, 0}, {SDL_SCANCODE_UP, 0x48, 0, 0}, {SDL_SCANCODE_LEFT, 0x4B, 0, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, 0, 0}, {SDL_SCANCODE_DOWN, 0x50, 0, 0},
};

static const PcKey* Find(SDL_Scancode code)
{
    for (const PcKey& key : PcKeys)
        if (key.sdl == code)
            return &key;
    return nullptr;
}

// Ctrl and Alt reach the PC only once it is clear that they are not part of one of
// the window's own keys (Alt+Enter, Ctrl+F5, Ctrl+Break): any key ends the graphics
// stage, and a screenshot of it should not. A lone tap reaches the PC at its release.
struct Modifier {
    uint8_t scan;
    bool down, sent, used;
};
static Modifier Ctrl = {ScanCtrl, false, false, false};
static Modifier Alt = {ScanAlt, false, false, false};
// Keys whose press the window took: their release is the window's too.
static bool Taken[SDL_NUM_SCANCODES];
static WindowKeyActions Actions = {WindowToggleFullscreen, WindowSaveScreenshot};

void InputReset(const WindowKeyActions& actions)
{
    Ctrl = {ScanCtrl, false, false, false};
    Alt = {ScanAlt, false, false, false};
    memset(Taken, 0, sizeof Taken);
    Actions = actions;
}

static Modifier* ModifierOf(SDL_Scancode code)
{
    if (code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL)
        return &Ctrl;
    return code == SDL_SCANCODE_LALT ? &Alt : nullptr;
}

static void PressModifier(Modifier& modifier, bool repeat)
{
    if (!repeat) {
        modifier = {modifier.scan, true, false, false};
    } else if (modifier.sent) {
        VpcKeyDown(modifier.scan, 0);
    }
}

static void ReleaseModifier(Modifier& modifier)
{
    if (!modifier.sent && !modifier.used)
        VpcKeyDown(modifier.scan, 0);
    if (!modifier.used)
        VpcKeyUp(modifier.scan);
    modifier.down = false;
}

// Sends the held modifiers that the PC has not seen yet, before a key of its own.
static void SendHeldModifiers()
{
    for (Modifier* modifier : {&Ctrl, &Alt})
        if (modifier->down && !modifier->sent && !modifier->used) {
            VpcKeyDown(modifier->scan, 0);
            modifier->sent = true;
        }
}

// The window's own keys; true when `key` was one of them.
static bool RunWindowKey(const SDL_Keysym& key)
{
    bool ctrl = key.mod & KMOD_CTRL;
    if (key.scancode == SDL_SCANCODE_RETURN && (key.mod & KMOD_ALT))
        Actions.toggleFullscreen();
    else if (key.scancode == SDL_SCANCODE_F5 && ctrl) // as in DOSBox
        Actions.saveScreenshot();
    else if ((key.scancode == SDL_SCANCODE_PAUSE || key.scancode == SDL_SCANCODE_SCROLLLOCK) && ctrl)
        VpcCtrlBreak();
    else
        return false;
    for (Modifier* modifier : {&Ctrl, &Alt})
        if (modifier->down && !modifier->sent)
            modifier->used = true;
    return true;
}

void WindowHandleKey(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    bool down = event.type == SDL_KEYDOWN;
    if (Modifier* modifier = ModifierOf(key.scancode)) {
        if (down)
            PressModifier(*modifier, event.repeat);
        else if (modifier->down)
            ReleaseModifier(*modifier);
        return;
    }
    if (down && (Taken[key.scancode] || RunWindowKey(key))) {
        Taken[key.scancode] = true;
        return;
    }
    if (!down && Taken[key.scancode]) {
        Taken[key.scancode] = false;
        return;
    }
    const PcKey* pc = Find(key.scancode);
    if (!pc)
        return;
    if (!down) {
        VpcKeyUp(pc->scan);
        return;
    }
    SendHeldModifiers();
    char ascii = (key.mod & KMOD_SHIFT) ? pc->shifted : pc->ascii;
    if ((key.mod & KMOD_CTRL) && ascii >= 'a' && ascii <= 'z')
        ascii = static_cast<char>(ascii - 'a' + 1);
    VpcKeyDown(pc->scan, static_cast<uint8_t>(ascii));
}
