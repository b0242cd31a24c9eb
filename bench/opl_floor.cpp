// The floor under the host program's CPU use: the FM core alone, rendering the
// intro's music from the OPL2 writes of a headless trace, in the chunks the
// virtual PC renders.
#include <stdio.h>
#include <time.h>
#include <algorithm>
#include <vector>
#include "bench/figures.h"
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

double OplFloorSeconds(const std::string& tracePath, double seconds)
{
    std::vector<OplWrite> writes = ReadOplWrites(tracePath);
    if (writes.empty())
        return -1;
    const int64_t end = static_cast<int64_t>(seconds * OplSampleRate);
    static int16_t frames[2 * 1024];
    double start = ProcessCpuSeconds();
    FmCoreReset();
    int64_t rendered = 0;
    uint8_t index = 0;
    size_t next = 0;
    while (rendered < end) {
        int64_t target = end;
        if (next < writes.size())
            target = std::min(end, writes[next].microseconds * OplSampleRate / 1000000);
        while (rendered < target) {
            int count = static_cast<int>(std::min<int64_t>(target - rendered, 1024));
            FmCoreGenerate(frames, count);
            rendered += count;
        }
        for (; next < writes.size() && writes[next].microseconds * OplSampleRate / 1000000 <= rendered; ++next) {
            if (writes[next].port == 0x388)
                index = writes[next].value;
            else
                FmCoreWrite(index, writes[next].value);
        }
    }
    return ProcessCpuSeconds() - start;
}
