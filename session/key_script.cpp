// The key script: names to scan codes, and presses on the virtual clock.
#include "session/key_script.h"
#include <string.h>
#include "machine/vpc/keyboard.h"

static int PendingPresses;

struct KeyCodes {
    uint8_t scan;
    uint8_t ascii;
};

static KeyCodes CodesOf(const KeyStroke& stroke)
{
    static const uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    switch (stroke.key) {
    case Key::Space: return {0x39, ' '};
    case Key::Enter: return {0x1C, '\r'};
    case Key::Escape: return {0x01, 0x1B};
    case Key::Shift: return {ScanLeftShift, 0};
    case Key::Ctrl: return {ScanCtrl, 0};
    case Key::Letter: return {LetterScan[stroke.letter - 'a'], static_cast<uint8_t>(stroke.letter)};
    default: return {0, 0};
    }
}

bool ParseKeyName(const char* name, KeyStroke& stroke)
{
    static const struct {
        const char* name;
        Key key;
    } Names[] = {{"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape},
                 {"shift", Key::Shift}, {"ctrl-break", Key::CtrlBreak}};
    for (auto& entry : Names)
        if (strcmp(name, entry.name) == 0) {
            stroke = {entry.key, 0};
            return true;
        }
    if (name[0] >= 'a' && name[0] <= 'z' && name[1] == 0) {
        stroke = {Key::Letter, name[0]};
        return true;
    }
    return false;
}

static const Nanoseconds HoldTime = 50 * NsPerMs;

void TypeKey(const KeyStroke& stroke)
{
    if (stroke.key == Key::CtrlBreak) {
        VpcCtrlBreak();
        return;
    }
    KeyCodes codes = CodesOf(stroke);
    VpcKeyDown(codes.scan, codes.ascii);
    VpcAt(VpcNow() + HoldTime, [codes] { VpcKeyUp(codes.scan); });
}

void ScriptKey(Nanoseconds time, const KeyStroke& stroke)
{
    PendingPresses++;
    VpcAt(time, [stroke] {
        PendingPresses--;
        TypeKey(stroke);
    });
}

bool ScriptedKeysPending() { return PendingPresses > 0; }
void ResetKeyScript() { PendingPresses = 0; }
