// The values a run is given, read by the command lines' rules and refused in the same
// words on the command line and in the page's address, each in its own spelling.
#include <gtest/gtest.h>
#include <string>
#include "session/option_values.h"
#include "tests/support/seconds_cases.h"

namespace {

// A time read alone and the same time before a key's name mean the same, or are both refused.
TEST(OptionValues, AKeysTimeFollowsTheSecondsRule)
{
    for (const SecondsCase& test : SecondsCases)
        for (const char* name : {"", ":enter"}) {
            std::string value = std::string(test.text) + name;
            TimedKey key{-1, {Key::Letter, 0}};
            Refusal refusal;
            bool taken = ReadKeyOption(OptionSpelling::CommandLine, value.c_str(), key, refusal);
            EXPECT_EQ(taken, test.nanoseconds >= 0) << "'" << value << "'";
            if (!taken)
                continue;
            EXPECT_EQ(key.time, test.nanoseconds) << "'" << value << "'";
            EXPECT_EQ(key.stroke.key, *name ? Key::Enter : Key::Space) << "'" << value << "'";
        }
}

struct RefusalCase {
    const char* option;
    const char* value;
    const char* commandLine; // the refusal on the command line
    const char* address;     // and in the page's address
};

const RefusalCase RefusalCases[] = {
    {"key", ".5", "--key '.5': the time must be decimal seconds from 0 to 3600, for example --key 5 or --key 5:enter.",
     "The address gives key=.5: the time must be decimal seconds from 0 to 3600, for example key=5 or key=5:enter."},
    {"key", "5:tab", "--key '5:tab': unknown key name 'tab': use space, enter, escape, shift, ctrl-break or a letter a-z.",
     "The address gives key=5:tab: unknown key name 'tab': use space, enter, escape, shift, ctrl-break or a letter a-z."},
    {"key", "5:", "--key '5:': unknown key name '': use space, enter, escape, shift, ctrl-break or a letter a-z.",
     "The address gives key=5:: unknown key name '': use space, enter, escape, shift, ctrl-break or a letter a-z."},
    {"seed", "4294967296", "--seed '4294967296': the seed must be a whole number from 0 to 4294967295.",
     "The address gives seed=4294967296: the seed must be a whole number from 0 to 4294967295."},
    {"hold", "1e3", "--hold '1e3': the time must be decimal seconds from 0 to 3600, for example --hold 5.",
     "The address gives hold=1e3: the time must be decimal seconds from 0 to 3600, for example hold=5."},
};

std::string Refused(OptionSpelling spelling, const RefusalCase& test)
{
    Refusal refusal;
    TimedKey key;
    uint32_t seed;
    Nanoseconds time;
    std::string option = test.option;
    bool taken = option == "key"    ? ReadKeyOption(spelling, test.value, key, refusal)
                 : option == "seed" ? ReadSeedOption(spelling, test.value, seed, refusal)
                                    : ReadTimeOption(spelling, test.option, test.value, time, refusal);
    return taken ? "(taken)" : refusal.text;
}

TEST(OptionValues, ARefusalNamesTheValueAndTheRuleInTheFrontEndsSpelling)
{
    for (const RefusalCase& test : RefusalCases) {
        EXPECT_EQ(Refused(OptionSpelling::CommandLine, test), test.commandLine);
        EXPECT_EQ(Refused(OptionSpelling::Address, test), test.address);
    }
}

// A value too long for the sentence is cut short, and the sentence still ends.
TEST(OptionValues, AVeryLongValueIsCutShort)
{
    std::string value(5000, '9');
    Refusal refusal;
    uint32_t seed;
    ASSERT_FALSE(ReadSeedOption(OptionSpelling::Address, value.c_str(), seed, refusal));
    std::string text = refusal.text;
    EXPECT_EQ(text.size(), sizeof refusal.text - 1);
    EXPECT_EQ(text.rfind("The address gives seed=999", 0), 0u);
}

} // namespace
