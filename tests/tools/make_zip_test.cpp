// tools/make-zip: the same files make the same bytes whatever their dates and modes,
// and a folder gives what is in it and nothing that a link pulls in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/zip_file.h"

namespace {

// Every run gets the same fixed --date, so the entries carry that date rather than the files' own
// times. The first test decodes it from the DOS fields.
const std::string MakeZip = std::string(SOURCE_DIR) + "/tools/make-zip --date '2001-02-03 04:05:06' ";

// A page-like folder: two files, one in a subfolder.
std::string PageFixture(const std::string& dir)
{
    // note.txt is written beside the page folder, not inside it, so it gets into a zip only
    // through its own NAME=FILE argument.
    std::string page = dir + "/page";
    RunCommand("mkdir -p '" + page + "/sub'");
    WriteFile(page + "/index.html", "<p>hello</p>\n");
    WriteFile(page + "/sub/data.bin", std::string("\0\1\2\3", 4));
    WriteFile(dir + "/note.txt", "read me\n");
    return page;
}

} // namespace

TEST(MakeZip, SameFilesMakeTheSameBytesInNameOrderWithOneDate)
{
    std::string dir = ScratchDir("make_zip_same");
    std::string page = PageFixture(dir);
    // "web/=" puts the folder's contents under the web/ prefix, and the second argument adds
    // note.txt under a new name: three entries in all.
    std::string entries = " web/=" + page + " web/NOTE.TXT=" + dir + "/note.txt";
    ASSERT_EQ(RunCommand(MakeZip + dir + "/first.zip" + entries), 0);
    // Between the two builds, one file gets an older date, one gets a new mode and one gets the
    // current time. If any of these got into the zip, the two zips would differ.
    ASSERT_EQ(RunCommand("touch -d '2020-05-05 10:00' '" + page + "/index.html' && chmod 700 '" + page +
                         "/sub/data.bin' && touch '" + dir + "/note.txt'"), 0);
    ASSERT_EQ(RunCommand(MakeZip + dir + "/second.zip" + entries), 0);
    EXPECT_TRUE(ReadFile(dir + "/first.zip") == ReadFile(dir + "/second.zip")) << "dates or modes got into the zip";

    std::vector<ZipEntry> zip;
    std::string problem;
    ASSERT_TRUE(ReadZip(dir + "/first.zip", zip, problem)) << problem;
    ASSERT_EQ(zip.size(), 3u);
    // Names compare byte by byte: 'N' (4Eh) comes before 'i' (69h), so NOTE.TXT is first even
    // though it was given last.
    EXPECT_EQ(zip[0].name, "web/NOTE.TXT");
    EXPECT_EQ(zip[1].name, "web/index.html");
    EXPECT_EQ(zip[2].name, "web/sub/data.bin");
    EXPECT_TRUE(zip[2].bytes == std::string("\0\1\2\3", 4));
    for (const ZipEntry& entry : zip) {
        EXPECT_TRUE(entry.crcMatches) << entry.name;
        // 2001-02-03 gives (21 << 9) | (2 << 5) | 3 = 10752 + 64 + 3 = 10819. The seconds field
        // holds halves, so 04:05:06 gives 8192 + 160 + 3 = 8355.
        EXPECT_EQ(entry.dosDate, (2001 - 1980) << 9 | 2 << 5 | 3) << entry.name;
        EXPECT_EQ(entry.dosTime, 4 << 11 | 5 << 5 | 6 / 2) << entry.name;
    }

    // Made again unchanged, the zip is not written again: a build that makes it
    // every time rebuilds nothing downstream.
    struct stat before, after;
    // The zip's date is pushed back to 2000, so a rewrite would show as a changed st_mtime even
    // when it happens within the same second.
    ASSERT_EQ(RunCommand("touch -d '2000-01-01' '" + dir + "/first.zip'"), 0);
    stat((dir + "/first.zip").c_str(), &before);
    ASSERT_EQ(RunCommand(MakeZip + dir + "/first.zip" + entries), 0);
    stat((dir + "/first.zip").c_str(), &after);
    EXPECT_EQ(before.st_mtime, after.st_mtime);
}

TEST(MakeZip, RefusesWhatWouldPutTheWrongFilesInTheZip)
{
    std::string dir = ScratchDir("make_zip_refuses");
    std::string page = PageFixture(dir);
    // The link is made inside dir, so it is refused both when it is named directly and when it is
    // found while walking dir as a folder.
    ASSERT_EQ(RunCommand("ln -s /etc/hostname '" + dir + "/link'"), 0);
    struct Case {
        std::string entries;
        const char* says;
    };
    // The cases are: a folder entry and an explicit entry that give the same name, a link named
    // directly, a folder that holds a link, a missing file, and an argument without '='.
    const Case cases[] = {
        {" web/=" + page + " web/index.html=" + dir + "/note.txt", "two files would be web/index.html"},
        {" LINK=" + dir + "/link", "is not a file"},
        {" web/=" + dir, "is a link"},  // the link inside the folder
        {" NOTE.TXT=" + dir + "/absent", "is not a file"},
        {" " + dir + "/note.txt", "neither NAME=FILE"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_NE(RunCapturing(MakeZip + dir + "/out.zip" + c.entries, output), 0) << c.entries;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.entries << ": " << output;
        // Every case writes to the same out.zip. Checking after each case that it is absent also
        // keeps a leftover zip from hiding the next refusal.
        EXPECT_NE(access((dir + "/out.zip").c_str(), F_OK), 0) << "a zip was left: " << c.entries;
    }
}
