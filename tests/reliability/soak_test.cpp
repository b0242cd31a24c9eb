// Soak: the graphics stage for an hour of virtual time (252,000 frames) on the
// virtual PC. The scroller's bounce stays within its table, the dot picture keeps
// its 100-frame period to the last frame, and memory stays where it was.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of bytes in live blocks (g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "effects/effect.h"
#include "effects/scroller.h"
#include "tests/effects/effects_fixture.h"
#include "session/key_script.h"

namespace {

const int64_t HourOfFrames = 252000;
// The dots and the logo: everything above the scroller, which has periods of its own.
const size_t DotAreaBytes = 163 * 320;
// A snapshot every this many frames, compared with the frame 100 later; prime, so
// that the snapshots fall on every phase of the period.
const int64_t SnapshotSpacing = 997;

// Bytes in live heap blocks. AddressSanitizer keeps freed blocks in quarantine and
// answers mallinfo2 with nothing, so under it its own count stands in.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Resident pages; meaningless under AddressSanitizer, whose quarantine grows by design.
size_t ResidentBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#else
    long pages = 0, resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return static_cast<size_t>(resident) * 4096;
#endif
}

struct SoakRecord {
    int64_t frames = 0;
    int64_t bounceOutOfRange = 0;
    int64_t framesCompared = 0;
    int64_t periodBroken = 0;
    int64_t firstBrokenFrame = -1;
    size_t heapEarly = 0, heapLate = 0;
    size_t residentEarly = 0, residentLate = 0;
};

} // namespace

TEST(EffectSoak, AnHourOfFramesKeepsTheBounceInRangeThePeriodAndTheMemory)
{
    // As the intro sets the stage, on a PC without an OPL2: an hour of silence
    // need not be rendered.
    VpcConfig silent;
    silent.oplPresent = false;
    StartGraphicsStage(silent);
    int64_t first = VgaFrameAt(VpcNow()) + 1;
    // The key falls inside the hour's last frame.
    ScriptKey((VgaFrameStart(first + HourOfFrames - 1) + VgaFrameStart(first + HourOfFrames)) / 2, {Key::Space, 0});

    SoakRecord record;
    std::vector<uint8_t> snapshot(DotAreaBytes);
    int64_t snapshotFrame = -1;
    VpcOnRetrace([&](int64_t frame) {
        int64_t n = frame - first + 1; // loop frame n, counted from 1
        if (n < 1 || n > HourOfFrames)
            return;
        record.frames++;
        bool inRange = ScrollPhase >= 0 && ScrollPhase <= 254;
        for (uint16_t cell = 1; cell <= MessageLength; cell++)
            inRange = inRange && BounceIndex(ScrollPhase, cell) <= 254;
        record.bounceOutOfRange += !inRange;
        const uint8_t* dots = FrameBufferMemory();
        if (snapshotFrame > 0 && n == snapshotFrame + 100) {
            record.framesCompared++;
            if (memcmp(snapshot.data(), dots, DotAreaBytes) != 0) {
                record.periodBroken++;
                if (record.firstBrokenFrame < 0)
                    record.firstBrokenFrame = n;
            }
        }
        // From the second frame on the picture repeats.
        if (n >= 2 && n % SnapshotSpacing == 0 && n + 100 <= HourOfFrames) {
            memcpy(snapshot.data(), dots, DotAreaBytes);
            snapshotFrame = n;
        }
        if (n == 1000 || n == HourOfFrames) {
            // Resident first: the first read of statm makes glibc keep a block for good.
            size_t resident = ResidentBytes();
            size_t heap = HeapInUse();
            (n == 1000 ? record.heapEarly : record.heapLate) = heap;
            (n == 1000 ? record.residentEarly : record.residentLate) = resident;
        }
    });
    RunEffect(4, 2, 2, 4);

    EXPECT_EQ(record.frames, HourOfFrames);
    EXPECT_EQ(record.bounceOutOfRange, 0);
    EXPECT_GT(record.framesCompared, 250);
    EXPECT_EQ(record.periodBroken, 0) << "first at frame " << record.firstBrokenFrame;
    EXPECT_EQ(record.heapLate, record.heapEarly) << "heap bytes in use grew";
    EXPECT_LT(record.residentLate, record.residentEarly + (1u << 20)) << "resident memory grew";
}
