// Headless runs of the host program, and the OPL2 sound after a run's trace.
#include "tests/reliability/headless_run.h"

#include <adplug/nemuopl.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "machine/vpc/opl2.h"
#include "tests/support/files.h"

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
    // Converts a trace time in nanoseconds to a count of frames since the start, then renders in
    // chunks of at most 512 frames until `rendered` reaches it; peaks are taken only when
    // `measure` is set.
    auto renderTo = [&](Nanoseconds time, bool measure) {
        int64_t target = time * OplSampleRate / NsPerSecond;
        // Two shorts a frame, as the peak loop reads 2 * count of them.
        short frames[2 * 512];
        while (rendered < target) {
            int count = static_cast<int>(std::min<int64_t>(512, target - rendered));
            chip.update(frames, count);
            rendered += count;
            for (int i = 0; measure && i < 2 * count; i++)
                peak = std::max(peak, abs(frames[i]));
        }
    };
    // The register last selected through port 0x388; a write to 0x389 goes to it.
    int index = 0;
    for (const TraceEvent& event : trace) {
        if (event.kind != TraceKind::Out)
            continue;
        if (event.a == 0x388) {
            index = static_cast<int>(event.b);
        } else if (event.a == 0x389) {
            // Renders up to the write's time first, so the sound before it comes from the old
            // register values.
            renderTo(event.time, false);
            chip.write(index, static_cast<int>(event.b));
        }
    }
    Nanoseconds end = trace.empty() ? 0 : trace.back().time;
    // With after 200 and tail 100, this renders silently to 100 ms past the last event, then the
    // next call measures from 100 to 200 ms.
    renderTo(end + NsPerMs * (after - tail), false);
    renderTo(end + NsPerMs * after, true);
    return peak;
}

::testing::AssertionResult WholeWav(const std::string& path, std::vector<int16_t>* samples)
{
    std::string bytes = ReadFile(path);
    // Only the 44-byte header with "data" at offset 36 is accepted.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return ::testing::AssertionFailure() << path << " has no WAV header (" << bytes.size() << " bytes)";
    uint32_t riff, data;
    memcpy(&riff, bytes.data() + 4, 4);
    memcpy(&data, bytes.data() + 40, 4);
    // A 1044-byte file must say 1000 data bytes and a RIFF size of 1036.
    if (data != bytes.size() - 44 || riff != bytes.size() - 8)
        return ::testing::AssertionFailure() << path << ": the header says " << data << " data bytes, the file has "
                                             << bytes.size() - 44;
    if (samples) {
        samples->resize(data / 2);
        memcpy(samples->data(), bytes.data() + 44, data);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeText(const std::string& path, size_t lines)
{
    std::string text = ReadFile(path);
    if (text.empty() || text.back() != '\n')
        return ::testing::AssertionFailure() << path << " does not end on a whole line";
    size_t count = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    // Zero lines skips the count, but the file must still end on a line end.
    if (lines && count != lines)
        return ::testing::AssertionFailure() << path << " has " << count << " lines, not " << lines;
    return ::testing::AssertionSuccess();
}
