// The page's keys: the browser names a key by its KeyboardEvent.code, and the PC keys'
// table, which the window and the key script read too, gives its scan code and what it
// types on a US layout.
#include <string.h>
#include "machine/vpc/pc_keys.h"
#include "machine/vpc/vpc.h"
#include "web/front.h"
#include "web/page.h"

void PressPageKey(int event, const char* code)
{
    int kind = event & 3;
    if (kind == KeyCtrlBreak) {
        VpcCtrlBreak();
        return;
    }
    const PcKey* key = PcKeyByCode(code);
    if (!key)
        return;
    if (kind == KeyBreak)
        VpcKeyUp(key->scan);
    else
        VpcKeyDown(key->scan, PcKeyTyped(*key, event & KeyShiftHeld, event & KeyCtrlHeld));
}

// Room for every code name and a blank after each.
static char KeyCodes[1024];

const char* PageKeyCodes()
{
    if (!KeyCodes[0])
        for (int i = 0; i < PcKeyCount; i++) {
            strcat(KeyCodes, PcKeys[i].code);
            strcat(KeyCodes, i + 1 < PcKeyCount ? " " : "");
        }
    return KeyCodes;
}
