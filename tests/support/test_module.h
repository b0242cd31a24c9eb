// Small HSC modules built in a test: empty patterns and instruments, with the cells,
// instruments and order list a case needs.
#pragma once
#include <stdint.h>
#include <string.h>
#include <initializer_list>
#include <vector>
#include "music/music.h"

// A module of `patterns` empty patterns and empty instruments; the order list
// holds `order` and zeros after it.
struct TestModule {
    std::vector<uint8_t> bytes;

    explicit TestModule(int patterns = 1, std::initializer_list<uint8_t> order = {0, 0xFF})
        : bytes(PatternsOffset + patterns * PatternSize, 0)
    {
        int position = 0;
        for (uint8_t entry : order)
            bytes[OrderListOffset + position++] = entry;
    }
    void SetCell(int pattern, int row, int channel, uint8_t note, uint8_t effect = 0)
    {
        size_t at = PatternsOffset + pattern * PatternSize + row * RowSize + 2 * channel;
        bytes[at] = note;
        bytes[at + 1] = effect;
    }
    void SetInstrument(int number, std::initializer_list<uint8_t> record)
    {
        memcpy(&bytes[number * InstrumentRecordSize], record.begin(), record.size());
    }
    const uint8_t* data() const { return bytes.data(); }
};
