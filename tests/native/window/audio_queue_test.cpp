// The window's sound queue: a cushion of silence when the device starts or runs dry,
// the sound as it comes while the queue stays short, and none while the clock
// catches up after a stall.
#include <gtest/gtest.h>
#include "native/window/audio_queue.h"

namespace {

int Ms(int milliseconds) { return OplSampleRate * milliseconds / 1000; }

struct QueueCase {
    const char* name;
    int queued, gathered;
    int silence;
    bool keep;
};

const QueueCase QueueCases[] = {
    {"TheStartGetsACushion", 0, Ms(28), Ms(60) - Ms(28), true},
    {"ADryDeviceGetsACushion", 0, 1, Ms(60) - 1, true},
    {"APieceAsLongAsTheCushionNeedsNone", 0, Ms(60), 0, true},
    {"AShortQueueTakesTheSound", Ms(30), Ms(28), 0, true},
    {"AQueueFilledToItsMostTakesIt", Ms(75) - Ms(28), Ms(28), 0, true},
    {"OneFrameMoreIsDropped", Ms(75) - Ms(28) + 1, Ms(28), 0, false},
    {"AfterAStallTheSoundIsDropped", Ms(60), Ms(75), 0, false},
};

class SoundQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(SoundQueue, KeepsTheCushionAndDropsPastItsMost)
{
    const QueueCase& c = GetParam();
    AudioPlan plan = PlanAudio(c.queued, c.gathered);
    EXPECT_EQ(plan.silence, c.silence);
    EXPECT_EQ(plan.keep, c.keep);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundQueue, ::testing::ValuesIn(QueueCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
