// Ctrl+F5 without a window: which folder, which free name, and what the title says.
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include "native/window/window.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"

// A writable current folder always wins as "."; otherwise an absolute, non-empty XDG_PICTURES_DIR;
// otherwise HOME with "Pictures" joined on, a trailing slash not doubled ("/" gives "/Pictures").
// An empty or relative HOME leaves "", meaning no folder at all.
TEST(ScreenshotFolder, CurrentFolderWhenWritableElsePicturesThenHomePictures)
{
    struct Case {
        bool currentWritable;
        const char* picturesDir;  // XDG_PICTURES_DIR, or unset
        const char* home;         // HOME, or unset
        const char* expected;
    };
    const Case cases[] = {
        {true, "/data/pics", "/home/ann", "."},
        {true, nullptr, nullptr, "."},
        {false, "/data/pics", "/home/ann", "/data/pics"},
        {false, "/data/pics", nullptr, "/data/pics"},
        {false, nullptr, "/home/ann", "/home/ann/Pictures"},
        {false, "", "/home/ann", "/home/ann/Pictures"},       // set but empty
        {false, "pics", "/home/ann", "/home/ann/Pictures"},   // relative: not a place
        {false, nullptr, "/home/ann/", "/home/ann/Pictures"},
        {false, nullptr, "/", "/Pictures"},
        {false, nullptr, nullptr, ""},
        {false, nullptr, "", ""},
        {false, nullptr, "home", ""},
    };
    // The message spells out which inputs were unset, since nullptr and "" are expected to give
    // different answers.
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotFolder(c.currentWritable, c.picturesDir, c.home), c.expected)
            << (c.currentWritable ? "writable" : "unwritable") << " current folder, XDG_PICTURES_DIR "
            << (c.picturesDir ? c.picturesDir : "unset") << ", HOME " << (c.home ? c.home : "unset");
}

TEST(FreeScreenshotPath, TakesTheFirstFreeNumberAndMakesTheFolder)
{
    std::string dir = ScratchDir("free_screenshot_path");
    std::string problem;
    // A pictures folder that does not exist yet, two levels down.
    EXPECT_EQ(FreeScreenshotPath(dir + "/home/Pictures", problem), dir + "/home/Pictures/peachmint_001.png");
    // W_OK checks that the missing folder was made, both levels, and can be written.
    EXPECT_EQ(access((dir + "/home/Pictures").c_str(), W_OK), 0) << "the folder was not made";
    // With 001 and 003 taken, the next call must fill the gap at 002 rather than go past the
    // highest number.
    WriteFile(dir + "/home/Pictures/peachmint_001.png", "x");
    WriteFile(dir + "/home/Pictures/peachmint_003.png", "x");
    EXPECT_EQ(FreeScreenshotPath(dir + "/home/Pictures", problem), dir + "/home/Pictures/peachmint_002.png");

    struct Case {
        std::string folder;
        const char* says;
    };
    // A plain file where a folder is needed, so making dir/file/Pictures must fail.
    WriteFile(dir + "/file", "x");
    // seq -f fills every three-digit name from 001 to 999, so no free name is left.
    ASSERT_EQ(RunCommand("mkdir '" + dir + "/full' && cd '" + dir + "/full' && touch $(seq -f peachmint_%03g.png 1 999)"), 0);
    // The empty folder is what ScreenshotFolder returns when nothing names one; each failure
    // returns "" and explains itself in `problem`.
    const Case failures[] = {
        {"", "No folder to save it in: the current one cannot be written, and neither XDG_PICTURES_DIR nor HOME names one."},
        {dir + "/file/Pictures", "Could not make the folder"},
        {dir + "/full", "No free screenshot name left in"},
    };
    for (const Case& c : failures) {
        // Cleared so each case is checked against only its own message.
        problem.clear();
        EXPECT_EQ(FreeScreenshotPath(c.folder, problem), "") << c.folder;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.folder << ": " << problem;
    }
}

// A path under HOME is shown with "~", "./" is dropped, and an empty saved path makes the title
// carry the problem instead.
TEST(ScreenshotTitle, NamesTheFileSavedOrWhyNoneWas)
{
    struct Case {
        const char* savedPath;
        const char* problem;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"./peachmint_003.png", "", "/home/ann", "pEACH mINT - saved peachmint_003.png"},
        {"/home/ann/Pictures/peachmint_001.png", "", "/home/ann", "pEACH mINT - saved ~/Pictures/peachmint_001.png"},
        {"/home/anna/Pictures/peachmint_001.png", "", "/home/ann",
         "pEACH mINT - saved /home/anna/Pictures/peachmint_001.png"},
        {"/data/pics/peachmint_001.png", "", nullptr, "pEACH mINT - saved /data/pics/peachmint_001.png"},
        // Latin-1 stays; beyond it, what X11 would refuse becomes '?'.
        {"/home/ann/Im\u00e1genes/peachmint_001.png", "", "/home/ann",
         "pEACH mINT - saved ~/Im\u00e1genes/peachmint_001.png"},
        {"/home/ann/\u0424\u043e\u0442\u043e/peachmint_001.png", "", "/home/ann",
         "pEACH mINT - saved ~/???" "?/peachmint_001.png"},
        {"/home/ann/\u5199\u771f/\U0001F351.png", "", "/home/ann", "pEACH mINT - saved ~/??" "/?.png"},
        {"", "No free screenshot name left in '.'.", "/home/ann",
         "pEACH mINT - screenshot not saved: No free screenshot name left in '.'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotTitle(c.savedPath, c.problem, c.home), c.expected);
}
