// Checks an HSC-Tracker module from outside before the player reads it in place:
// the player itself checks nothing, so every byte it can reach is vetted here.
#include "tools/hsc_check.h"

#include <stdio.h>

#include "music/music.h"

namespace {

std::string Hex(unsigned value)
{
    char text[8];
    snprintf(text, sizeof text, "%02Xh", value);
    return text;
}

bool ValidNote(uint8_t note)
{
    return note == 0 || (note >= FirstNote && note <= LastNote) || note == KeyOffNote || note == InstrumentChange;
}

// JumpTarget - the position a jump byte leads to: n for 80h + n up to 48, else 0.
int JumpTarget(uint8_t entry)
{
    int n = entry - OrderJump;
    return n <= 48 ? n : 0;
}

} // namespace

std::string CountOf(size_t count, const char* unit)
{
    std::string digits = std::to_string(count);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits + " " + unit + (count == 1 ? "" : "s");
}

std::string CheckModule(const std::vector<uint8_t>& module)
{
    size_t size = module.size();
    const size_t maxPatterns = 128; // pattern numbers are 7 bits
    if (size < PatternsOffset + PatternSize || (size - PatternsOffset) % PatternSize != 0)
        return "its length, " + CountOf(size, "byte") + ", is not 1,587 + 1,152 x P for a pattern count P >= 1 " +
               "(truncated or not an HSC module)";
    size_t patterns = (size - PatternsOffset) / PatternSize;
    if (patterns > maxPatterns)
        return "it stores " + std::to_string(patterns) + " patterns, more than the 128 an order list can name";

    for (size_t p = 0; p < patterns; p++)
        for (int row = 0; row < PatternRows; row++)
            for (int channel = 0; channel < ChannelCount; channel++) {
                uint8_t note = module[PatternsOffset + p * PatternSize + row * RowSize + 2 * channel];
                if (!ValidNote(note))
                    return "pattern " + std::to_string(p) + ", row " + std::to_string(row) + ", channel " +
                           std::to_string(channel) + " holds the invalid note byte " + Hex(note);
            }

    // Walk the order list as the player does, from position 0 until it comes round.
    const uint8_t* order = module.data() + OrderListOffset;
    if (order[0] & OrderJump)
        return "order position 0 holds the jump " + Hex(order[0]) + " instead of a pattern";
    bool visited[OrderListLength] = {};
    int position = 0;
    while (!visited[position]) {
        visited[position] = true;
        if (order[position] >= patterns)
            return "order position " + std::to_string(position) + " names pattern " + std::to_string(order[position]) +
                   ", but the module stores only " + std::to_string(patterns);
        int next = position + 1;
        if (next >= OrderListLength)
            return "the order list runs past position 50 without a jump or FFh";
        if (order[next] & OrderJump) {
            int target = JumpTarget(order[next]);
            if (order[target] & OrderJump)
                return "the jump " + Hex(order[next]) + " at order position " + std::to_string(next) +
                       " lands on position " + std::to_string(target) + ", which names no pattern";
            next = target;
        }
        position = next;
    }
    return "";
}
