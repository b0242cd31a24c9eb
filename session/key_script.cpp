// The key script: names to scan codes, and presses on the virtual clock.
#include "session/key_script.h"
#include <string.h>
#include "machine/vpc/pc_keys.h"
#include "machine/vpc/vpc.h"

// The PC key a stroke presses.
static const PcKey& KeyOf(const KeyStroke& stroke)
{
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

bool ParseWhole(const char* text, uint64_t limit, uint64_t& value)
{
    value = 0;
    if (!*text)
        return false;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        if (value > limit)
            return false;
    }
    return *text == 0;
}

bool ParseSeconds(const char* text, Nanoseconds& time)
{
    const char* at = text;
    int64_t whole = 0;
    for (; *at >= '0' && *at <= '9'; at++) {
        whole = whole * 10 + (*at - '0');
        if (whole > MostSeconds)
            return false;
    }
    if (at == text)
        return false;
    Nanoseconds fraction = 0, scale = NsPerSecond;
    bool roundUp = false;
    if (*at == '.') {
        const char* digits = ++at;
        for (; *at >= '0' && *at <= '9'; at++) {
            if (scale > 1)
                fraction += (*at - '0') * (scale /= 10);
            else if (at == digits + 9)
                roundUp = *at >= '5'; // a tenth of a nanosecond decides the rounding
        }
        if (at == digits)
            return false;
    }
    if (*at != 0)
        return false;
    time = whole * NsPerSecond + fraction + (roundUp ? 1 : 0);
    return time <= MostSeconds * NsPerSecond;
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
    VpcKeyUpAt(VpcNow() + HoldTime, key.scan);
}

// A scripted press as a clock event's argument: the key, then its letter.
static void PressScripted(int64_t argument)
{
    TypeKey({static_cast<Key>(argument >> 8), static_cast<char>(argument & 0xFF)});
}

void ScriptKey(Nanoseconds time, const KeyStroke& stroke)
{
    VpcAt(time, PressScripted, static_cast<int64_t>(stroke.key) << 8 | static_cast<uint8_t>(stroke.letter));
}

bool ScriptedKeysPending() { return VpcPendingEvents(PressScripted) > 0; }
