// Headless runs of the host program, and the OPL2 sound after a run's trace.
#include "tests/reliability/headless_run.h"

#include <adplug/nemuopl.h>
#include <stdlib.h>

#include <algorithm>

#include "machine/vpc/opl2.h"

ProgramResult RunHeadless(const std::string& arguments, const std::string& folder)
{
    return RunBounded(std::string(INTRO_BINARY) + " --headless " + arguments, folder);
}

int OplPeakAfterTrace(const std::vector<TraceEvent>& trace, int after, int tail)
{
    CNemuopl chip(OplSampleRate);
    chip.init();
    int64_t rendered = 0;
    int peak = 0;
    auto renderTo = [&](Nanoseconds time, bool measure) {
        int64_t target = time * OplSampleRate / NsPerSecond;
        short frames[2 * 512];
        while (rendered < target) {
            int count = static_cast<int>(std::min<int64_t>(512, target - rendered));
            chip.update(frames, count);
            rendered += count;
            for (int i = 0; measure && i < 2 * count; i++)
                peak = std::max(peak, abs(frames[i]));
        }
    };
    int index = 0;
    for (const TraceEvent& event : trace) {
        if (event.kind != TraceKind::Out)
            continue;
        if (event.a == 0x388) {
            index = static_cast<int>(event.b);
        } else if (event.a == 0x389) {
            renderTo(event.time, false);
            chip.write(index, static_cast<int>(event.b));
        }
    }
    Nanoseconds end = trace.empty() ? 0 : trace.back().time;
    renderTo(end + NsPerMs * (after - tail), false);
    renderTo(end + NsPerMs * after, true);
    return peak;
}
