// The DOS release as a user gets it: the zip's 8.3 names, INTRO.COM as built, the
// FILE_ID.DIZ and the NFO within what DOS readers show, and the INTRO.COM out of the
// zip running through in DOSBox.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "tests/machine/dos/dos_test_support.h"
#include "tests/support/files.h"
#include "tests/support/zip_file.h"

namespace {

const std::vector<ZipEntry>& ReleaseEntries(std::string& problem)
{
    static std::vector<ZipEntry> entries;
    static std::string readProblem;
    static bool read = ReadZip(DOS_RELEASE_ZIP, entries, readProblem);
    problem = read ? "" : readProblem;
    return entries;
}

const ZipEntry* Entry(const std::string& name)
{
    std::string problem;
    for (const ZipEntry& entry : ReleaseEntries(problem))
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Lines of a DOS text file, each of which must end in CR LF.
std::vector<std::string> DosLines(const std::string& text, std::string& problem)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            problem = "the last line has no CR LF";
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace

TEST(DosRelease, HoldsTheProgramAsBuiltAndItsTextsUnder83Names)
{
    std::string problem;
    const std::vector<ZipEntry>& entries = ReleaseEntries(problem);
    ASSERT_EQ(problem, "");
    // Upper case, as DOS shows names, and no folders.
    const std::regex dosName("[A-Z0-9_]{1,8}(\\.[A-Z0-9_]{1,3})?");
    for (const ZipEntry& entry : entries) {
        EXPECT_TRUE(std::regex_match(entry.name, dosName)) << entry.name << " is not an 8.3 name";
        EXPECT_TRUE(entry.crcMatches) << entry.name;
        EXPECT_GT(entry.bytes.size(), 0u) << entry.name;
        // One fixed date, the same from every build.
        EXPECT_EQ(entry.dosDate, entries[0].dosDate) << entry.name;
        EXPECT_EQ(entry.dosTime, entries[0].dosTime) << entry.name;
    }
    for (const char* name : {"INTRO.COM", "FILE_ID.DIZ", "PEACHMNT.NFO"})
        EXPECT_NE(Entry(name), nullptr) << name << " is missing";
    const ZipEntry* intro = Entry("INTRO.COM");
    ASSERT_NE(intro, nullptr);
    std::string built = ReadFile(std::string(BUILD_DIR) + "/INTRO.COM");
    ASSERT_GT(built.size(), 1000u);
    // A .COM loads into one 64 KiB segment, behind its 256-byte PSP.
    EXPECT_LE(intro->bytes.size(), 65536u - 256 - 2);
    EXPECT_TRUE(intro->bytes == built) << "INTRO.COM in the zip is not the build's";
}

TEST(DosRelease, TextsStayWithinWhatTheirReadersShow)
{
    struct Case {
        const char* name;
        bool asciiOnly;
        size_t columns, mostLines;
        std::vector<const char*> mentions;
    };
    const Case cases[] = {
        {"FILE_ID.DIZ", true, 45, 10, {"pEACH mINT", "GLoW", "2026", "386", "VGA", "OPL2"}},
        {"PEACHMNT.NFO", false, 80, 1000,
         {"INTRO.COM", "386", "aspect=true", "Ctrl+Break", "Tandorak", "GPL-3.0-or-later", "source"}},
    };
    for (const Case& c : cases) {
        const ZipEntry* entry = Entry(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        std::string problem;
        std::vector<std::string> lines = DosLines(entry->bytes, problem);
        EXPECT_EQ(problem, "") << c.name;
        EXPECT_LE(lines.size(), c.mostLines) << c.name;
        for (size_t i = 0; i < lines.size(); i++) {
            // One byte is one column in code page 437.
            EXPECT_LE(lines[i].size(), c.columns) << c.name << " line " << i + 1 << ": " << lines[i];
            for (unsigned char byte : lines[i]) {
                EXPECT_GE(byte, 0x20) << c.name << " line " << i + 1 << " has a control byte";
                EXPECT_TRUE(!c.asciiOnly || byte < 0x7F) << c.name << " line " << i + 1 << " is not plain ASCII";
            }
        }
        for (const char* mention : c.mentions)
            EXPECT_NE(entry->bytes.find(mention), std::string::npos) << c.name << " does not say " << mention;
    }
}

// Read back as code page 437, the NFO is its UTF-8 source: boxes and shades in the
// right code page, not UTF-8 bytes that a DOS reader shows as rubbish.
TEST(DosRelease, NfoIsItsSourceInCodePage437)
{
    const ZipEntry* nfo = Entry("PEACHMNT.NFO");
    ASSERT_NE(nfo, nullptr);
    std::string dir = ScratchDir("dos_release_nfo");
    WriteFile(dir + "/PEACHMNT.NFO", nfo->bytes);
    std::string decoded;
    ASSERT_EQ(RunCapturing("iconv -f CP437 -t UTF-8 '" + dir + "/PEACHMNT.NFO' | tr -d '\\r'", decoded), 0);
    std::string source = ReadFile(NFO_SOURCE);
    EXPECT_NE(source.find("\u2584"), std::string::npos) << "the NFO has no shade or box characters left to check";
    EXPECT_TRUE(decoded == source) << "decoded:\n" << decoded;
}

TEST(DosRelease, ProgramFromTheZipRunsThroughInDosBox)
{
    SKIP_WITHOUT_DOS_TOOLS();
    const ZipEntry* intro = Entry("INTRO.COM");
    ASSERT_NE(intro, nullptr);
    std::string dir = ScratchDir("dos_release_program");
    WriteFile(dir + "/INTRO.COM", intro->bytes);
    DosRunSetup setup;
    setup.name = "release";
    setup.files = {dir + "/INTRO.COM"};
    setup.commands = {"INTRO.COM"};
    setup.steps = KeyedRunSteps();
    DosRun run = RunInDosBox(setup);
    ASSERT_EQ(run.failure, "") << run.Describe();
    ASSERT_EQ(run.ends.size(), 1u);
    EXPECT_EQ(NotARunThrough(run.ends[0]), "") << run.Describe();
}
