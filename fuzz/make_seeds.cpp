// make_seeds: writes the fuzz target's seed modules into a folder: small modules
// that each use a corner of the format (every note and effect kind, jumps, breaks,
// speeds, instrument changes) and a few near misses that the module check refuses.
//
// usage: make_seeds FOLDER
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "music/music.h"

namespace {

// A module of `patterns` empty patterns whose order list starts with `order`.
struct SeedModule {
    std::vector<uint8_t> bytes;

    SeedModule(int patterns, std::initializer_list<uint8_t> order) : bytes(PatternsOffset + patterns * PatternSize, 0)
    {
        int position = 0;
        for (uint8_t entry : order)
            bytes[OrderListOffset + position++] = entry;
    }
    void SetCell(int pattern, int row, int channel, uint8_t note, uint8_t effect)
    {
        size_t at = PatternsOffset + pattern * PatternSize + row * RowSize + 2 * channel;
        bytes[at] = note;
        bytes[at + 1] = effect;
    }
    void SetInstrument(int number, std::initializer_list<uint8_t> record)
    {
        memcpy(&bytes[number * InstrumentRecordSize], record.begin(), record.size());
    }
};

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = folder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    bool written = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && fclose(file) != 0)
        written = false;
    if (!written)
        fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    return written;
}

// Every note byte kind and every effect the format names, on all nine channels,
// with an FM and an additive instrument.
SeedModule EveryEffect()
{
    SeedModule module(1, {0, 0xFF});
    module.SetInstrument(1, {0x01, 0x21, 0x10, 0x00, 0xF0, 0xF3, 0x11, 0x13, 0x0E, 0x00, 0x01, 0xA0});
    module.SetInstrument(2, {0x02, 0x01, 0x3F, 0x08, 0xA5, 0x75, 0x22, 0x44, 0x01, 0x02, 0x03, 0x50});
    const uint8_t effects[] = {0x00, 0x1F, 0x23, 0xA5, 0xB7, 0xC3, 0xF0, 0xF3, 0x10, 0x2F};
    for (int channel = 0; channel < ChannelCount; channel++) {
        module.SetCell(0, 0, channel, InstrumentChange, channel % 2 ? 1 : 2);
        for (int row = 1; row < PatternRows - 1; row++) {
            uint8_t note = row % 7 == 0 ? KeyOffNote : static_cast<uint8_t>(FirstNote + (row * 3 + channel * 11) % 96);
            module.SetCell(0, row, channel, note, effects[(row + channel) % 10]);
        }
    }
    module.SetCell(0, 40, 4, 0x00, 0x01);
    return module;
}

// Jumps of both kinds: 82h forward to position 2, and B1h (80h + 49) back to 0.
SeedModule Jumps()
{
    SeedModule module(3, {0, 0x82, 1, 2, 0xB1});
    for (int pattern = 0; pattern < 3; pattern++) {
        module.SetCell(pattern, 0, pattern, static_cast<uint8_t>(0x30 + pattern), 0);
        module.SetCell(pattern, 5, 8, 0x00, 0x01); // a pattern break
    }
    return module;
}

// Breaks on the last row and on the first, a speed of one tick per row.
SeedModule BreaksAndSpeeds()
{
    SeedModule module(2, {1, 0, 1, 0xFF});
    module.SetCell(0, 0, 0, 0x20, 0xF0);
    module.SetCell(0, 63, 3, 0x00, 0x01);
    module.SetCell(1, 0, 2, 0x00, 0x01);
    module.SetCell(1, 0, 7, 0x61, 0xFF);
    return module;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 1;
    }
    std::string folder = argv[1];
    SeedModule empty(1, {0, 0xFF});
    SeedModule runsPastTheEnd(1, {});
    SeedModule jumpOntoJump(2, {0, 1, 0x83, 0x82});
    std::vector<uint8_t> badNote = EveryEffect().bytes;
    badNote[PatternsOffset + 7 * RowSize] = 0x62;
    std::vector<uint8_t> truncated = Jumps().bytes;
    truncated.pop_back();
    bool written = Write(folder, "empty.hsc", empty.bytes) && Write(folder, "every-effect.hsc", EveryEffect().bytes) &&
                   Write(folder, "jumps.hsc", Jumps().bytes) && Write(folder, "breaks-speeds.hsc", BreaksAndSpeeds().bytes) &&
                   Write(folder, "refused-runs-past-the-end.hsc", runsPastTheEnd.bytes) &&
                   Write(folder, "refused-jump-onto-jump.hsc", jumpOntoJump.bytes) &&
                   Write(folder, "refused-note-byte.hsc", badNote) && Write(folder, "refused-truncated.hsc", truncated);
    return written ? 0 : 1;
}
