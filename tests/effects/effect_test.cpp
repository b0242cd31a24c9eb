// The effect loop and the dot ribbons, seen as the virtual PC's frame buffer at
// the start of every retrace: the picture each frame leaves before its wait.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include "effects/effect.h"
#include "effects/scroller.h"
#include "tests/effects/effects_fixture.h"
#include "session/key_script.h"

namespace {

const RibbonStrides IntroStrides{4, 2, 2, 4};
const uint16_t DotRows = 161;  // the ribbons stay in rows 0..160

struct Frame {
    Nanoseconds time;
    std::vector<uint8_t> pixels;
};

// One run of RunEffect with a key pressed halfway through loop frame `keyFrame`
// (frames counted from 1), keeping the screen at every retrace.
struct EffectRun {
    std::vector<Frame> frames;
    std::vector<uint8_t> logoBefore;
    std::vector<uint8_t> after;
    Nanoseconds keyTime = 0;
    Nanoseconds returned = 0;
};

EffectRun RunWithKeyIn(int keyFrame)
{
    EffectRun run;
    StartGraphicsStage();
    run.logoBefore.assign(FrameBufferMemory(), FrameBufferMemory() + 64000);
    int64_t first = VgaFrameAt(VpcNow()) + 1;
    run.keyTime = (VgaFrameStart(first + keyFrame - 2) + VgaFrameStart(first + keyFrame - 1)) / 2;
    ScriptKey(run.keyTime, KeyStroke{Key::Space, 0});
    // The virtual PC reports the retrace it is in at start too: only the ones the
    // effect waits for count.
    VpcOnRetrace([&run, first](int64_t frame) {
        if (frame >= first)
            run.frames.push_back({VpcNow(), std::vector<uint8_t>(FrameBufferMemory(), FrameBufferMemory() + 64000)});
    });
    RunEffect(IntroStrides.StrideXA, IntroStrides.StrideXB, IntroStrides.StrideYA, IntroStrides.StrideYB);
    run.returned = VpcNow();
    run.after.assign(FrameBufferMemory(), FrameBufferMemory() + 64000);
    return run;
}

// Phases of loop frame f (from 1): the entry phases advanced f - 1 times.
RibbonPhases PhasesOfFrame(int f)
{
    RibbonPhases phases = StartPhases();
    for (int i = 1; i < f; ++i)
        AdvancePhases(phases);
    return phases;
}

struct Dot {
    uint16_t x, y;
};

// Ribbon 0's points at the phases of frame f: generation f.
std::vector<Dot> Generation(int f)
{
    RibbonPhases phases = PhasesOfFrame(f);
    std::vector<Dot> dots;
    for (uint16_t k = 0; k <= RibbonPoints - 1; ++k)
        dots.push_back({RibbonX(IntroStrides, phases, 0, k), RibbonY(IntroStrides, phases, 0, k)});
    return dots;
}

class RibbonFrames : public ::testing::Test {
protected:
    static const int KeyFrame = 230;
    static EffectRun* Run;
    static void SetUpTestSuite() { Run = new EffectRun(RunWithKeyIn(KeyFrame)); }
    static void TearDownTestSuite() { delete Run; }
    // The screen when loop frame f (from 1) began its retrace wait.
    static const std::vector<uint8_t>& LoopFrame(int f) { return Run->frames[f - 1].pixels; }
};
EffectRun* RibbonFrames::Run;

// Each pixel that exactly one generation of the last twenty covers shows that
// generation's colour by age: nothing older, newer or erased shares it.
void ExpectColorsByAge(const std::vector<uint8_t>& screen, int t, int youngest, int oldest, int step)
{
    std::map<int, int> owners;  // pixel offset -> generation, or -1 when shared
    // Before the first frame there is no generation to share a pixel with.
    for (int g = t == 1 ? 1 : t - 1; g <= t + 18; ++g)
        for (const Dot& d : Generation(g)) {
            int offset = d.y * 320 + d.x;
            auto it = owners.find(offset);
            owners[offset] = it == owners.end() || it->second == g ? g : -1;
        }
    int checked = 0;
    for (auto [offset, g] : owners) {
        uint16_t x = offset % 320, y = offset / 320;
        if (g < 0 || (InLogoRectangle(x, y) && y > 40 && LogoPixelAt(x, y) != 0))
            continue;
        int age = t + 18 - g;
        bool shown = g >= t + youngest && g <= t + oldest && (t + 18 - g - (18 - oldest)) % step == 0;
        uint8_t expected = shown ? static_cast<uint8_t>(153 - 5 * (age / 2)) : 0;
        EXPECT_EQ(screen[offset], expected) << "frame " << t << ", generation " << g << " at " << x << "," << y;
        ++checked;
    }
    EXPECT_GT(checked, 500) << "frame " << t;
}

TEST_F(RibbonFrames, ColorFollowsTheAgeOfEachDot)
{
    for (int t : {2, 3, 50, 101, 229})
        ExpectColorsByAge(LoopFrame(t), t, 1, 18, 1);
}

TEST_F(RibbonFrames, FirstFrameLeavesNineGenerations)
{
    // Generations 3, 5, ..., 19 of frame 1, drawn by ribbons 1..9; ribbon 0's own
    // generation is erased again by the later passes.
    ExpectColorsByAge(LoopFrame(1), 1, 2, 18, 2);
    std::set<uint8_t> colors;
    for (uint8_t pixel : LoopFrame(1))
        if (IsRibbonColor(pixel))
            colors.insert(pixel);
    EXPECT_EQ(colors, (std::set<uint8_t>{113, 118, 123, 128, 133, 138, 143, 148, 153}));
}

TEST_F(RibbonFrames, NoRetraceEverShowsRibbonZerosColor)
{
    for (size_t i = 0; i < Run->frames.size(); ++i)
        for (uint8_t pixel : Run->frames[i].pixels)
            ASSERT_NE(pixel, 108) << "retrace " << i + 1;
}

TEST_F(RibbonFrames, DotPictureRepeatsEveryHundredFramesFromTheSecond)
{
    for (int t = 2; t + 100 <= KeyFrame; ++t)
        ASSERT_TRUE(std::equal(LoopFrame(t).begin(), LoopFrame(t).begin() + DotRows * 320, LoopFrame(t + 100).begin()))
            << "frames " << t << " and " << t + 100;
    EXPECT_FALSE(std::equal(LoopFrame(1).begin(), LoopFrame(1).begin() + DotRows * 320, LoopFrame(101).begin()));
}

TEST_F(RibbonFrames, KeyEndsTheLoopAtItsFrameAndTheWipeTakesFortyFiveFrames)
{
    ASSERT_EQ(Run->frames.size(), static_cast<size_t>(KeyFrame + WipeFrames));
    EXPECT_LT(Run->frames[KeyFrame - 2].time, Run->keyTime);
    EXPECT_GT(Run->frames[KeyFrame - 1].time, Run->keyTime);
    EXPECT_EQ(Run->returned, Run->frames.back().time) << "returns at the last wipe retrace";
    auto dots = [](const std::vector<uint8_t>& screen) {
        return std::count_if(screen.begin(), screen.begin() + DotRows * 320, IsRibbonColor);
    };
    // The first wipe frame takes the oldest generation only; the 18th takes the last.
    EXPECT_GT(dots(LoopFrame(KeyFrame + 17)), 0);
    EXPECT_EQ(dots(LoopFrame(KeyFrame + 18)), 0);
    for (int w = 18; w <= WipeFrames; ++w)
        ASSERT_EQ(LoopFrame(KeyFrame + w), LoopFrame(KeyFrame + 18)) << "wipe frame " << w;
    EXPECT_EQ(dots(Run->after), 0);
}

TEST_F(RibbonFrames, LogoIsIntactAfterTheEffectAndTheWipe)
{
    for (uint16_t y = 40; y <= 124; ++y)
        for (uint16_t x = 61; x <= 242; ++x)
            ASSERT_EQ(Run->after[y * 320 + x], Run->logoBefore[y * 320 + x]) << "at " << x << "," << y;
}

TEST_F(RibbonFrames, DotsPassBehindTheLogoNeverOverIt)
{
    for (const Frame& frame : Run->frames)
        for (uint16_t y = 41; y <= 124; ++y)
            for (uint16_t x = 61; x <= 242; ++x)
                if (LogoPixelAt(x, y) != 0)
                    ASSERT_EQ(frame.pixels[y * 320 + x], LogoPixelAt(x, y)) << "at " << x << "," << y;
}

TEST(Ribbons, RibbonJIsRibbonZeroTwoJFramesLaterWhateverTheStrides)
{
    VpcPowerOn(TestMachine(), VpcConfig{}); // the tables are built with the coprocessor
    BuildSineTables();
    const RibbonStrides cases[] = {{4, 2, 2, 4}, {0, 0, 0, 0}, {1, 1, 1, 1}, {7, 3, 5, 9}, {255, 255, 255, 255}};
    for (const RibbonStrides& strides : cases) {
        RibbonPhases now = StartPhases();
        for (int frame = 0; frame < 120; ++frame) {
            RibbonPhases later = now;
            for (uint16_t j = 0; j <= RibbonCount - 1; ++j) {
                for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
                    ASSERT_EQ(RibbonX(strides, now, j, k), RibbonX(strides, later, 0, k)) << j << " " << k;
                    ASSERT_EQ(RibbonY(strides, now, j, k), RibbonY(strides, later, 0, k)) << j << " " << k;
                }
                AdvancePhases(later);
                AdvancePhases(later);
            }
            AdvancePhases(now);
        }
    }
}

TEST(Ribbons, DotsStayInTheirBoxAtEveryPhase)
{
    VpcPowerOn(TestMachine(), VpcConfig{}); // the tables are built with the coprocessor
    BuildSineTables();
    RibbonPhases phases = StartPhases();
    for (int frame = 0; frame < 200; ++frame) {
        for (uint16_t j = 0; j <= RibbonCount - 1; ++j)
            for (uint16_t k = 0; k <= RibbonPoints - 1; ++k) {
                uint16_t x = RibbonX(IntroStrides, phases, j, k), y = RibbonY(IntroStrides, phases, j, k);
                ASSERT_TRUE(x >= 70 && x <= 230 && y <= 160) << x << "," << y;
            }
        AdvancePhases(phases);
    }
}

TEST(CoveredByLogo, TestsOnlyInsideTheStrictBox)
{
    struct Case {
        uint16_t x, y;
        bool inside;
    };
    // Corners just inside and just outside the box x 61..242, y 41..124; row 40 is outside.
    const Case cases[] = {{61, 41, true}, {242, 124, true}, {60, 80, false}, {243, 80, false},
                          {150, 40, false}, {150, 125, false}, {0, 0, false}, {65535, 80, false}};
    for (const Case& c : cases) {
        bool logo = c.inside && LogoPixelAt(c.x, c.y) != 0;
        EXPECT_EQ(CoveredByLogo(c.x, c.y), logo) << c.x << "," << c.y;
    }
    // Every box pixel follows the picture.
    for (uint16_t y = 41; y <= 124; ++y)
        for (uint16_t x = 61; x <= 242; ++x)
            ASSERT_EQ(CoveredByLogo(x, y), LogoPixelAt(x, y) != 0) << x << "," << y;
}

}  // namespace
