// The two FM cores render the same run: DBOPL, the lighter one, must follow Nuked, the
// reference, in loudness over time, and both must fall silent together.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>
#include "machine/vpc/fm_core.h"
#include "session/session.h"

namespace {

// The whole intro's sound with one core: interleaved stereo frames.
std::vector<int16_t> RenderRun(const FmCore& core)
{
    SessionSetup setup;
    setup.machine.fmCore = &core;
    setup.machine.startTickCount = 1;
    setup.keys = {{9 * NsPerSecond, {Key::Space, 0}}};
    SessionStart(setup);
    std::vector<int16_t> sound;
    SessionOutput recorder;
    recorder.sound = [&sound](const int16_t* frames, int count) { sound.insert(sound.end(), frames, frames + 2 * count); };
    SessionAddOutput(recorder);
    SessionRun();
    return sound;
}

// Loudness of each 50 ms of the sound, in dB below full scale; -120 for silence.
const int WindowFrames = OplSampleRate / 20;

std::vector<double> Loudness(const std::vector<int16_t>& sound)
{
    std::vector<double> levels;
    for (size_t start = 0; start + 2 * WindowFrames <= sound.size(); start += 2 * WindowFrames) {
        double sum = 0;
        for (size_t i = start; i < start + 2 * WindowFrames; i++)
            sum += double(sound[i]) * sound[i];
        double rms = sqrt(sum / (2 * WindowFrames)) / 32768;
        levels.push_back(rms > 1e-6 ? 20 * log10(rms) : -120);
    }
    return levels;
}

TEST(FmCores, DboplFollowsNukedInLoudnessOverTheWholeRun)
{
    ASSERT_EQ(FmCoreNamed("nuked"), &NukedFmCore);
    ASSERT_EQ(FmCoreNamed("dbopl"), &DboplFmCore);
    EXPECT_EQ(FmCoreNamed("adplug"), nullptr);

    std::vector<int16_t> nuked = RenderRun(NukedFmCore), dbopl = RenderRun(DboplFmCore);
    ASSERT_EQ(nuked.size(), dbopl.size()) << "the same run, the same length";
    ASSERT_GT(nuked.size(), 2u * 15 * OplSampleRate);
    EXPECT_NE(nuked, dbopl) << "the second run was not rendered by DBOPL";
    std::vector<double> reference = Loudness(nuked), light = Loudness(dbopl);
    int audible = 0, worst = -1;
    double worstDifference = 0, total = 0;
    for (size_t i = 0; i < reference.size(); i++) {
        // Where the music plays, within 1.5 dB (the two differ by 0.2 dB on average and
        // by 1.1 dB at most); where it is silent, DBOPL is too.
        if (reference[i] < -60) {
            EXPECT_LT(light[i], -60) << "DBOPL sounds at " << i * 50 << " ms, where Nuked is silent";
            continue;
        }
        audible++;
        double difference = fabs(light[i] - reference[i]);
        total += difference;
        if (difference > worstDifference)
            worstDifference = difference, worst = static_cast<int>(i);
    }
    EXPECT_GT(audible, static_cast<int>(reference.size()) / 2) << "the music should play most of the run";
    EXPECT_LT(total / audible, 0.5) << "on average, in dB";
    EXPECT_LE(worstDifference, 1.5) << "at " << worst * 50 << " ms: Nuked " << reference[worst] << " dB, DBOPL "
                                    << light[worst] << " dB";
}

} // namespace
