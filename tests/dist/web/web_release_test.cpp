// The web release: the page's folder as built, nothing else from the build, with the
// note on serving it and the header files that some hosts read.
#include <gtest/gtest.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include "tests/support/files.h"
#include "tests/support/zip_file.h"

// The zip's entries, read once for each test. A build of some targets alone (the
// sanitizers' build) makes no page and no zip.
class WebRelease : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(WEB_DIR) + "/intro.wasm"))
            GTEST_SKIP() << "the web page is not built here";
        std::string problem;
        ASSERT_TRUE(ReadZip(WEB_RELEASE_ZIP, entries, problem)) << problem;
    }
    std::vector<ZipEntry> entries;
};

TEST_F(WebRelease, HoldsThePageAsBuiltWithItsHostingNote)
{
    const std::string folder = "peach-mint-web/";
    // Added to the page for its hosts; everything else must be the page's own.
    const std::set<std::string> added = {"HOSTING.md", "_headers", ".htaccess", "LICENSE.txt"};
    std::set<std::string> names;
    for (const ZipEntry& entry : entries) {
        ASSERT_EQ(entry.name.compare(0, folder.size(), folder), 0) << entry.name << " is outside " << folder;
        std::string name = entry.name.substr(folder.size());
        names.insert(name);
        EXPECT_TRUE(entry.crcMatches) << entry.name;
        EXPECT_EQ(entry.dosDate, entries[0].dosDate) << entry.name;
        if (added.count(name))
            continue;
        std::string path = std::string(WEB_DIR) + "/" + name;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << entry.name << " is not in the page's folder";
        EXPECT_TRUE(ReadFile(path) == entry.bytes) << entry.name << " is not the page's file as built";
    }
    for (const auto& file : std::filesystem::recursive_directory_iterator(WEB_DIR))
        if (file.is_regular_file())
            EXPECT_EQ(names.count(std::filesystem::relative(file.path(), WEB_DIR).string()), 1u)
                << file.path() << " is missing from the zip";
    for (const char* name : {"index.html", "intro.wasm", "HOSTING.md", "_headers", ".htaccess"})
        EXPECT_EQ(names.count(name), 1u) << name << " is missing";
}

// A misspelt header or value is ignored by the host without a word.
TEST_F(WebRelease, HeaderFilesSetBothIsolationHeaders)
{
    struct Case {
        const char* name;
        const char* opener;
        const char* embedder;
    };
    const Case cases[] = {
        {"peach-mint-web/_headers", "Cross-Origin-Opener-Policy: same-origin",
         "Cross-Origin-Embedder-Policy: require-corp"},
        {"peach-mint-web/.htaccess", "Header always set Cross-Origin-Opener-Policy \"same-origin\"",
         "Header always set Cross-Origin-Embedder-Policy \"require-corp\""},
    };
    for (const Case& c : cases) {
        const ZipEntry* file = nullptr;
        for (const ZipEntry& entry : entries)
            if (entry.name == c.name)
                file = &entry;
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_NE(file->bytes.find(c.opener), std::string::npos) << c.name << ":\n" << file->bytes;
        EXPECT_NE(file->bytes.find(c.embedder), std::string::npos) << c.name << ":\n" << file->bytes;
    }
    // Netlify and Cloudflare apply a rule to the paths its unindented line matches.
    for (const ZipEntry& entry : entries)
        if (entry.name == "peach-mint-web/_headers")
            EXPECT_EQ(entry.bytes.rfind("/*\n", 0), 0u) << entry.bytes;
}
