// The credits at the end of a whole headless run: the text dump shows the line
// after the blanks in its final colours, whatever typos the seed brought.
#include <sstream>
#include <string>
#include <vector>
#include "tests/credits/credits_line.h"
#include "tests/support/machine_fixture.h"

namespace {

// The dump's 25 rows of 80 cells (character high, attribute low) and its cursor line.
struct TextDump {
    std::vector<std::vector<unsigned>> rows;
    std::string cursor;
};

TextDump ReadTextDump(const std::string& path)
{
    TextDump dump;
    std::istringstream lines(ReadFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 7, "cursor ") == 0) {
            dump.cursor = line;
            continue;
        }
        std::istringstream cells(line);
        std::vector<unsigned> row;
        std::string cell;
        while (cells >> cell)
            row.push_back(std::stoul(cell, nullptr, 16));
        dump.rows.push_back(row);
    }
    return dump;
}

} // namespace

class CreditsHeadlessTest : public ::testing::TestWithParam<int> {};

TEST_P(CreditsHeadlessTest, TheLineFollowsTheBlanksInItsFinalColours)
{
    std::string dir = ScratchDir("credits-headless-" + std::to_string(GetParam()));
    std::string dumpPath = dir + "/text.txt";
    std::string command = std::string(INTRO_BINARY) + " --headless --seed " + std::to_string(GetParam()) +
                          " --key 3 --text-dump " + dumpPath;
    ASSERT_EQ(RunProgram(command), 0) << command;

    TextDump dump = ReadTextDump(dumpPath);
    ASSERT_EQ(dump.rows.size(), 25u);
    const std::vector<unsigned>& top = dump.rows[0];
    ASSERT_EQ(top.size(), 80u);
    for (int column = 1; column <= 16; column++)
        EXPECT_EQ(top[column - 1] >> 8, 0x20u) << "blank in column " << column;
    for (int column = 19; column <= 62; column++) {
        unsigned expected = unsigned(CharacterOf(column - 18)) << 8 | ColourOf(column - 18);
        EXPECT_EQ(top[column - 1], expected) << "column " << column;
    }
    for (int column = 63; column <= 80; column++)
        EXPECT_EQ(top[column - 1] >> 8, 0x20u) << "column " << column;
    EXPECT_EQ(dump.cursor, "cursor 1 2");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CreditsHeadlessTest, ::testing::Values(7, 1234));
