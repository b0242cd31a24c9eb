// The window's keyboard: SDL key events become PC scan codes and BIOS keystrokes.
#include <SDL.h>
#include <string.h>
#include "machine/vpc/pc_keys.h"
#include "machine/vpc/vpc.h"
#include "native/window/input.h"
#include "native/window/window.h"

// Ctrl and Alt reach the PC only once it is clear that they are not part of one of
// the window's own keys (Alt+Enter, Ctrl+F5, Ctrl+F2, Ctrl+Break): any key ends the graphics
// stage, and a screenshot of it should not. A lone tap reaches the PC at its release.
struct Modifier {
    uint8_t scan;
    bool down, sent, used;
};
static Modifier Ctrl = {ScanCtrl, false, false, false};
static Modifier Alt = {ScanAlt, false, false, false};
// Keys whose press the window took: their release is the window's too.
static bool Taken[SDL_NUM_SCANCODES];
static WindowKeyActions Actions = {WindowToggleFullscreen, WindowSaveScreenshot, WindowTogglePanel};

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
    return code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT ? &Alt : nullptr;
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
    else if (key.scancode == SDL_SCANCODE_F2 && ctrl) // a Ctrl+F key that DOSBox leaves free
        Actions.togglePanel();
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
    const PcKey* pc = PcKeyByUsage(key.scancode);
    if (!pc)
        return;
    if (!down) {
        VpcKeyUp(pc->scan);
        return;
    }
    SendHeldModifiers();
    VpcKeyDown(pc->scan, PcKeyTyped(*pc, key.mod & KMOD_SHIFT, key.mod & KMOD_CTRL));
}
