// The one table of PC keys: each key once, found by where SDL and the browser put it,
// and every key the key script can type in it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "machine/vpc/pc_keys.h"
#include "session/key_script.h"

namespace {

TEST(PcKeys, EachKeyOnceAndFoundBothWays)
{
    std::set<int> usages;
    std::set<std::string> codes;
    for (int i = 0; i < PcKeyCount; i++) {
        const PcKey& key = PcKeys[i];
        SCOPED_TRACE(key.code);
        EXPECT_TRUE(usages.insert(key.usage).second) << "a usage twice";
        EXPECT_TRUE(codes.insert(key.code).second) << "a code name twice";
        EXPECT_EQ(PcKeyByUsage(key.usage), &key);
        EXPECT_EQ(PcKeyByCode(key.code), &key);
        EXPECT_LT(key.scan, 0x80) << "a make code";
    }
    EXPECT_EQ(PcKeyByUsage(SDL_SCANCODE_F12), nullptr);
    EXPECT_EQ(PcKeyByCode("IntlBackslash"), nullptr);
}

// SDL's scancodes are the USB usages: its names for the letters, digits and named
// keys are the browser's code names without their prefix.
TEST(PcKeys, UsagesAreWhereSdlPutsTheKeys)
{
    const struct {
        const char* sdlName;
        const char* code;
    } Same[] = {{"A", "KeyA"}, {"M", "KeyM"}, {"Z", "KeyZ"}, {"1", "Digit1"}, {"0", "Digit0"},
                {"Return", "Enter"}, {"Escape", "Escape"}, {"Space", "Space"}, {"Left Shift", "ShiftLeft"},
                {"Right Ctrl", "ControlRight"}, {"Right Alt", "AltRight"}, {"F10", "F10"}, {"Up", "ArrowUp"},
                {"Keypad Enter", "NumpadEnter"}, {"[", "BracketLeft"}, {"`", "Backquote"}};
    for (const auto& same : Same) {
        SCOPED_TRACE(same.code);
        const PcKey* key = PcKeyByUsage(SDL_GetScancodeFromName(same.sdlName));
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key->code, same.code);
    }
}

// A letter's scan code as the PC/AT keyboard's rows give them: QWERTYUIOP from 10h,
// ASDFGHJKL from 1Eh, ZXCVBNM from 2Ch.
TEST(PcKeys, LettersSitInTheirRows)
{
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint8_t starts[] = {0x10, 0x1E, 0x2C};
    for (int row = 0; row < 3; row++)
        for (int i = 0; rows[row][i]; i++) {
            char letter = rows[row][i];
            std::string code = std::string("Key") + static_cast<char>(letter - 'a' + 'A');
            const PcKey* key = PcKeyByCode(code.c_str());
            ASSERT_NE(key, nullptr) << code;
            EXPECT_EQ(key->scan, starts[row] + i) << code;
            EXPECT_EQ(key->ascii, letter);
            EXPECT_EQ(key->shifted, letter - 'a' + 'A');
        }
}

} // namespace
