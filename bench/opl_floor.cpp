// The floor under the host program's CPU use: the FM core alone, rendering the
// intro's music from the OPL2 writes of a headless trace as the window does, one VGA
// frame of sound at a time when the wall clock reaches it. Rendered all at once, the
// same music costs about a third less: the core's state and tables stay in the cache.
#include <stdio.h>
#include <time.h>
#include <algorithm>
#include <vector>
#include "bench/opl_floor.h"
#include "machine/vpc/fm_core.h"
#include "machine/vpc/opl2.h"

struct OplWrite {
    int64_t microseconds;
    uint16_t port;
    uint8_t value;
};

static std::vector<OplWrite> ReadOplWrites(const std::string& tracePath)
{
    std::vector<OplWrite> writes;
    FILE* trace = fopen(tracePath.c_str(), "r");
    if (!trace)
        return writes;
    char line[256];
    while (fgets(line, sizeof line, trace)) {
        long long time;
        unsigned port, value;
        if (sscanf(line, "%lld out %x %x", &time, &port, &value) == 3 && (port == 0x388 || port == 0x389))
            writes.push_back({time, static_cast<uint16_t>(port), static_cast<uint8_t>(value)});
    }
    fclose(trace);
    return writes;
}

static double ProcessCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

static timespec WallAfter(const timespec& start, int64_t nanoseconds)
{
    timespec due = start;
    due.tv_sec += nanoseconds / 1000000000;
    due.tv_nsec += nanoseconds % 1000000000;
    if (due.tv_nsec >= 1000000000) {
        due.tv_sec++;
        due.tv_nsec -= 1000000000;
    }
    return due;
}

double OplFloorSeconds(const std::string& tracePath, double seconds)
{
    std::vector<OplWrite> writes = ReadOplWrites(tracePath);
    if (writes.empty())
        return -1;
    const int64_t end = static_cast<int64_t>(seconds * OplSampleRate);
    // A VGA frame's sound: 49,716 / (125,875 / 1,796) frames.
    const int64_t frameSound = static_cast<int64_t>(OplSampleRate) * 1796 / 125875;
    static int16_t frames[2 * 1024];
    timespec wallStart;
    clock_gettime(CLOCK_MONOTONIC, &wallStart);
    double start = ProcessCpuSeconds();
    // The core the native program plays by default, on a chip of its own.
    static FmChip chip;
    const FmCore& core = DefaultFmCore;
    core.reset(chip.state);
    int64_t rendered = 0, due = 0;
    uint8_t index = 0;
    size_t next = 0;
    while (rendered < end) {
        if (rendered >= due) {
            timespec wake = WallAfter(wallStart, rendered * 1000000000 / OplSampleRate);
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
            due += frameSound;
        }
        int64_t target = std::min(end, due);
        if (next < writes.size())
            target = std::min(target, writes[next].microseconds * OplSampleRate / 1000000);
        while (rendered < target) {
            int count = static_cast<int>(std::min<int64_t>(target - rendered, 1024));
            core.generate(chip.state, frames, count);
            rendered += count;
        }
        for (; next < writes.size() && writes[next].microseconds * OplSampleRate / 1000000 <= rendered; ++next) {
            if (writes[next].port == 0x388)
                index = writes[next].value;
            else
                core.write(chip.state, index, writes[next].value);
        }
    }
    return ProcessCpuSeconds() - start;
}
