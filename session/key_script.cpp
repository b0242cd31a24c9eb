// The key script: names to scan codes, and presses on the virtual clock.
#include "session/key_script.h"
#include <string.h>
#include "machine/vpc/pc_keys.h"
#include "machine/vpc/vpc.h"

// The PC key a stroke presses.
static const PcKey& KeyOf(const KeyStroke& stroke)
{
    // For a Key::Letter stroke this builds the name "KeyQ" from 'q'; TypeKey handles CtrlBreak
    // before calling here, so only Letter reaches the default case.
    char letter[] = {'K', 'e', 'y', static_cast<char>(stroke.letter - 'a' + 'A'), 0};
    switch (stroke.key) {
    case Key::Space: return *PcKeyByCode("Space");
    case Key::Enter: return *PcKeyByCode("Enter");
    case Key::Escape: return *PcKeyByCode("Escape");
    case Key::Shift: return *PcKeyByCode("ShiftLeft");
    default: return *PcKeyByCode(letter);
    }
}

bool ParseKeyName(const char* name, KeyStroke& stroke)
{
    static const struct {
        const char* name;
        Key key;
    } Names[] = {{"space", Key::Space}, {"enter", Key::Enter}, {"escape", Key::Escape},
                 {"shift", Key::Shift}, {"ctrl-break", Key::CtrlBreak}};
    // Names match exactly and case-sensitively: "Enter" or "SPACE" are refused.
    for (auto& entry : Names)
        if (strcmp(name, entry.name) == 0) {
            stroke = {entry.key, 0};
            return true;
        }
    // Only one lowercase letter on its own is taken; "A", "ab" and "" are refused.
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
    const PcKey& key = KeyOf(stroke);
    VpcKeyDown(key.scan, static_cast<uint8_t>(key.ascii));
    // The release is scheduled on the virtual clock rather than sent now, so each press is held 50
    // ms of virtual time.
    VpcKeyUpAt(VpcNow() + HoldTime, key.scan);
}

// A scripted press as a clock event's argument: the key, then its letter.
static void PressScripted(int64_t argument)
{
    // Undoes ScriptKey's packing: Key::Letter (5) with 'e' (0x65) arrives as 0x565, giving back
    // key 5 and letter 0x65.
    TypeKey({static_cast<Key>(argument >> 8), static_cast<char>(argument & 0xFF)});
}

void ScriptKey(Nanoseconds time, const KeyStroke& stroke)
{
    // The letter passes through uint8_t so that a negative char cannot sign-extend over the key's
    // bits.
    VpcAt(time, PressScripted, static_cast<int64_t>(stroke.key) << 8 | static_cast<uint8_t>(stroke.letter));
}

// Only presses queued by ScriptKey count; releases and other clock events do not.
bool ScriptedKeysPending() { return VpcPendingEvents(PressScripted) > 0; }
