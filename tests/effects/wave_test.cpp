// The wave tables: reference values, and the shape identities every entry obeys.
#include <gtest/gtest.h>
#include <iterator>
#include <vector>
#include "effects/wave.h"
#include "machine/vpc/vpc.h"
#include "tests/support/test_machine.h"

namespace {

// One expected byte of a table at an index; the name is used only in failure messages.
struct Reference {
    const char* table;
    const uint8_t* values;
    uint16_t index;
    uint8_t expected;
};

TEST(WaveTables, HoldTheReferenceValuesAndIdentities)
{
    VpcPowerOn(TestMachine(), VpcConfig{}); // the tables are built with the coprocessor
    BuildSineTables();
    // Indices 0..25 are a quarter of WaveA's and WaveB's 100-entry period. Both rise from the
    // midline 45, WaveA to 90 and WaveB to 80.
    const uint8_t quarterA[] = {45, 48, 51, 53, 56, 59, 62, 64, 67, 69, 71, 74, 76,
                                78, 80, 81, 83, 84, 86, 87, 88, 89, 89, 90, 90, 90};
    const uint8_t quarterB[] = {45, 47, 49, 52, 54, 56, 58, 60, 62, 64, 66, 67, 69,
                                71, 72, 73, 75, 76, 77, 78, 78, 79, 79, 80, 80, 80};
    const uint8_t startBounce[] = {150, 151, 153, 154, 156, 157, 158, 160, 161,
                                   162, 163, 163, 164, 164, 165, 165, 165};
    std::vector<Reference> cases;
    for (uint16_t i = 0; i <= 25; ++i) {
        cases.push_back({"WaveA", WaveA, i, quarterA[i]});
        cases.push_back({"WaveB", WaveB, i, quarterB[i]});
    }
    for (uint16_t i = 0; i <= 16; ++i)
        cases.push_back({"BounceTable", BounceTable, i, startBounce[i]});
    // Sines of whole multiples of pi, and the values nearest to a half-integer,
    // where truncation or a float sine would go wrong.
    const Reference edges[] = {
        {"WaveA", WaveA, 50, 45},  {"WaveA", WaveA, 100, 45}, {"WaveA", WaveA, 150, 45},
        {"WaveA", WaveA, 200, 45}, {"WaveA", WaveA, 75, 0},   {"WaveA", WaveA, 63, 12},
        {"WaveB", WaveB, 75, 10},  {"WaveB", WaveB, 63, 19},  {"BounceTable", BounceTable, 245, 137},
        {"BounceTable", BounceTable, 48, 135}, {"BounceTable", BounceTable, 254, 149},
        {"BounceTable", BounceTable, 255, 150},
    };
    cases.insert(cases.end(), std::begin(edges), std::end(edges));
    for (const Reference& c : cases)
        EXPECT_EQ(c.values[c.index], c.expected) << c.table << "[" << c.index << "]";

    // Both waves are symmetric about index 25, mirror about 45 after half a period, and repeat
    // every 100 entries. For example, WaveA[75] = 90 - WaveA[25] = 0, and the sum over 0..201
    // entries averages exactly 45.
    struct Wave {
        const char* name;
        const uint8_t* values;
    };
    for (const Wave& wave : {Wave{"WaveA", WaveA}, Wave{"WaveB", WaveB}}) {
        unsigned sum = 0;
        for (uint16_t i = 0; i <= 200; ++i) {
            sum += wave.values[i];
            if (i <= 50) {
                EXPECT_EQ(wave.values[50 - i], wave.values[i]) << wave.name << " mirror at " << i;
                EXPECT_EQ(wave.values[50 + i], 90 - wave.values[i]) << wave.name << " half period at " << i;
            }
            if (i <= 100)
                EXPECT_EQ(wave.values[i + 100], wave.values[i]) << wave.name << " period at " << i;
        }
        EXPECT_EQ(sum, 201u * 45) << wave.name;
    }
    unsigned bounceSum = 0;
    // Entries i and 255 - i sum to 300. For example, BounceTable[10] = 163 pairs with
    // BounceTable[245] = 137, which makes the mean exactly 150.
    for (uint16_t i = 0; i <= 255; ++i) {
        bounceSum += BounceTable[i];
        EXPECT_EQ(BounceTable[i] + BounceTable[255 - i], 300) << "BounceTable at " << i;
    }
    EXPECT_EQ(bounceSum, 256u * 150);
}

}  // namespace

// A 386 or 486SX without a coprocessor builds the tables in fixed point: every byte
// must be what the x87 gives.
TEST(WaveTables, AreTheSameWithoutACoprocessor)
{
    VpcConfig config;
    VpcPowerOn(TestMachine(), config);
    BuildSineTables();
    // The tables are global and the second build overwrites them, so all three are copied out
    // first, back to back.
    std::vector<uint8_t> withFpu(WaveA, WaveA + WaveLength);
    withFpu.insert(withFpu.end(), WaveB, WaveB + WaveLength);
    withFpu.insert(withFpu.end(), BounceTable, BounceTable + BounceLength);
    // The same machine is powered on again with only the coprocessor removed before rebuilding.
    config.fpuPresent = false;
    VpcPowerOn(TestMachine(), config);
    BuildSineTables();
    std::vector<uint8_t> withoutFpu(WaveA, WaveA + WaveLength);
    withoutFpu.insert(withoutFpu.end(), WaveB, WaveB + WaveLength);
    withoutFpu.insert(withoutFpu.end(), BounceTable, BounceTable + BounceLength);
    EXPECT_EQ(withoutFpu, withFpu);
    EXPECT_EQ(WaveB[13], 71); // 35 sin = 25.514, the closest call to a half
    EXPECT_EQ(BounceTable[10], 163); // 15 sin = 12.504
}
