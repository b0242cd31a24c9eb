// The text screen as --text-dump writes it, read back.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct TextScreen {
    std::vector<uint16_t> cells; // 80 x 25, as written: character high byte, attribute low
    int column = 0;              // cursor, 1-based
    int row = 0;
    uint8_t Character(int column, int row) const { return cells[(row - 1) * 80 + column - 1] >> 8; }
    std::string Row(int row) const; // characters, trailing blanks dropped
};

// False unless the file holds 2,000 cells and the cursor line.
bool ReadTextScreen(const std::string& path, TextScreen& screen);
