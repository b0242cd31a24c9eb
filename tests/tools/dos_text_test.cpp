// tools/dos-text: UTF-8 in, code page 437 with CR LF out, and a line that a DOS
// reader would show wrong stops the build with its number.
#include <gtest/gtest.h>
#include <string>
#include "tests/support/commands.h"
#include "tests/support/files.h"

// Each case writes its text to in.txt and runs the tool on it. An empty expected output marks a
// case that must fail: then the exit code must be nonzero, the message must contain the case's
// words, and no out.txt may be left. Every passing case's output ends in CR LF, even "no end", so
// none of them can be mistaken for a failing one.
TEST(DosText, ConvertsOrNamesTheLineThatADosReaderWouldShowWrong)
{
    struct Case {
        const char* options;
        std::string text;
        std::string output;  // the file made, or empty when it must fail
        const char* says;    // what the failure says
    };
    const Case cases[] = {
        {"", "one\ntwo\n", "one\r\ntwo\r\n", ""},
        {"", "no end", "no end\r\n", ""},
        {"", "\u2554\u2550\u2557 \u2591\u2592\u2593 \u00e9", "\xC9\xCD\xBB \xB0\xB1\xB2 \x82\r\n", ""},
        {"", std::string(80, 'x'), std::string(80, 'x') + "\r\n", ""},
        {"", "ok\n" + std::string(81, 'x') + "\n", "", "line 2 is 81 columns wide, more than 80"},
        {"--columns 45", std::string(46, '-'), "", "line 1 is 46 columns wide"},
        {"", "price: \u20ac5\n", "", "line 1 has '\u20ac', which code page 437 does not have"},
        {"--ascii", "caf\u00e9\n", "", "line 1 has '\u00e9', which is not plain ASCII"},
        {"", "a\tb\n", "", "a tab"},
        {"", "dos\r\nends\r\n", "dos\r\nends\r\n", ""},
        {"", "one\rtwo\n", "", "line 1 has the control character 0x0d"},
        {"", "page\fbreak\n", "", "line 1 has the control character 0x0c"},
        {"--lines 2", "1\n2\n3\n", "", "3 lines, more than 2"},
    };
    std::string dir = ScratchDir("dos_text");
    for (const Case& c : cases) {
        WriteFile(dir + "/in.txt", c.text);
        // The output is removed before each run, so the check that a failing case made no file
        // cannot see a file left by the case before it.
        RunCommand("rm -f '" + dir + "/out.txt'");
        std::string said;
        // The file paths are quoted but the options are not, so "--columns 45" reaches the tool as
        // two arguments and an empty option string adds nothing.
        int code = RunCapturing(std::string(SOURCE_DIR) + "/tools/dos-text " + c.options + " '" + dir + "/in.txt' '" +
                                    dir + "/out.txt'",
                                said);
        if (c.output.empty()) {
            EXPECT_NE(code, 0) << c.text;
            EXPECT_NE(said.find(c.says), std::string::npos) << c.text << ": " << said;
            EXPECT_EQ(ReadFile(dir + "/out.txt"), "") << "a file was made from " << c.text;
        } else {
            EXPECT_EQ(code, 0) << c.text << ": " << said;
            EXPECT_EQ(ReadFile(dir + "/out.txt"), c.output) << c.text;
        }
    }
}
