// The machine is one value: copied in the middle of the graphics stage, the copy takes
// over from the running machine (which is wiped) and the run goes on to the same end,
// with the same pictures, sound, trace and screen as a run that was never disturbed.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "session/session.h"

namespace {

// FNV-1a over `bytes`, on from `hash`.
uint64_t Fingerprint(const uint8_t* bytes, size_t count, uint64_t hash = 0xcbf29ce484222325ull)
{
    for (size_t i = 0; i < count; i++) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Everything a run produces.
struct Recording {
    std::vector<uint64_t> frames; // each retrace's frame buffer, text cells and DAC
    std::vector<int16_t> sound;
    std::vector<TraceEvent> trace;
    int exitCode = -1;
    std::vector<uint16_t> prompt; // the text screen at the DOS prompt after the run
};

// The moment of the copy: the ribbons and the scroller are running, the key comes later.
const Nanoseconds CopyAt = 7500 * NsPerMs;

// The copy taken in the first run, and whether the second run's machine matched it.
std::unique_ptr<Vpc> Taken;
bool MatchedAtCopy;

void TakeCopy(int64_t) { Taken.reset(new Vpc(VpcInUse())); }

// The second run reaches the same moment: its machine must be the same value as the
// copy; then the copy, moved to another address, takes over and the original is wiped.
void TakeOver(int64_t)
{
    MatchedAtCopy = VpcSame(VpcInUse(), *Taken);
    static std::unique_ptr<Vpc> moved;
    moved.reset(new Vpc(*Taken));
    Taken.reset();
    std::unique_ptr<Vpc> blank(new Vpc());
    VpcInUse() = *blank;
    VpcUse(*moved);
}

Recording RecordRun(const char* core, HostEvent atCopy)
{
    SessionSetup setup;
    setup.machine.startTickCount = 7;
    setup.machine.fmCore = FmCoreNamed(core);
    setup.keys = {{9 * NsPerSecond, {Key::Space, 0}}, {9500 * NsPerMs, {Key::Letter, 'a'}}};
    SessionStart(setup);
    VpcCaptureTrace(true);
    VpcAt(CopyAt, atCopy);
    Recording recording;
    SessionOutput recorder;
    recorder.sound = [&recording](const int16_t* frames, int count) {
        recording.sound.insert(recording.sound.end(), frames, frames + 2 * count);
    };
    recorder.retrace = [&recording](int64_t) {
        uint64_t hash = Fingerprint(VpcFrameBuffer(), 320 * 200);
        hash = Fingerprint(VpcMemory() + TextAddress, TextColumns * TextRows * 2, hash);
        for (int i = 0; i < 256; i++) {
            DacColor color = VpcDac(static_cast<uint8_t>(i));
            hash = Fingerprint(&color.red, 3, hash);
        }
        recording.frames.push_back(hash);
    };
    SessionAddOutput(recorder);
    recording.exitCode = SessionRun().exitCode;
    SessionShowPrompt();
    recording.trace = VpcTraceEvents();
    for (int row = 0; row < TextRows; row++)
        for (int column = 0; column < TextColumns; column++)
            recording.prompt.push_back(VpcTextCell(column, row));
    return recording;
}

class Snapshot : public ::testing::TestWithParam<const char*> {};

TEST_P(Snapshot, ACopyOfTheMachineCarriesTheRunOnToTheSameEnd)
{
    Recording undisturbed = RecordRun(GetParam(), TakeCopy);
    ASSERT_TRUE(Taken) << "the run ended before the copy";
    Recording carried = RecordRun(GetParam(), TakeOver);
    EXPECT_TRUE(MatchedAtCopy) << "two runs with the same seed and keys differ at the same moment";
    EXPECT_EQ(carried.exitCode, undisturbed.exitCode);
    EXPECT_GT(undisturbed.frames.size(), 1000u);
    EXPECT_TRUE(carried.frames == undisturbed.frames) << "the pictures differ";
    EXPECT_TRUE(carried.sound == undisturbed.sound) << "the sound differs";
    EXPECT_TRUE(carried.trace == undisturbed.trace) << "the trace differs";
    EXPECT_TRUE(carried.prompt == undisturbed.prompt) << "the screen at the prompt differs";
}

// Nuked's chip points into itself: its copy must be moved with it.
INSTANTIATE_TEST_SUITE_P(Cores, Snapshot, ::testing::Values("nuked", "dbopl"));

} // namespace
