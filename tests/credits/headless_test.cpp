// The credits at the end of a whole headless run: the text dump shows the line
// after the blanks in its final colours, whatever typos the seed brought.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/credits/credits_line.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/text_dump.h"


class CreditsHeadlessTest : public ::testing::TestWithParam<int> {};

TEST_P(CreditsHeadlessTest, TheLineFollowsTheBlanksInItsFinalColors)
{
    std::string dir = ScratchDir("credits-headless-" + std::to_string(GetParam()));
    std::string dumpPath = dir + "/text.txt";
    std::string command = std::string(INTRO_BINARY) + " --headless --seed " + std::to_string(GetParam()) +
                          " --key 3 --text-dump " + dumpPath;
    ASSERT_EQ(RunCommand(command), 0) << command;

    TextScreen dump;
    ASSERT_TRUE(ReadTextScreen(dumpPath, dump));
    const uint16_t* top = dump.cells.data();
    for (int column = 1; column <= 16; column++)
        EXPECT_EQ(top[column - 1] >> 8, 0x20u) << "blank in column " << column;
    for (int column = 19; column <= 62; column++) {
        unsigned expected = unsigned(CharacterOf(column - 18)) << 8 | ColorOf(column - 18);
        EXPECT_EQ(top[column - 1], expected) << "column " << column;
    }
    for (int column = 63; column <= 80; column++)
        EXPECT_EQ(top[column - 1] >> 8, 0x20u) << "column " << column;
    EXPECT_EQ(dump.column, 1);
    EXPECT_EQ(dump.row, 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CreditsHeadlessTest, ::testing::Values(7, 1234));
