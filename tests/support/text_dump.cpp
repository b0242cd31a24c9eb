// Reading a text dump back: 2,000 cells of four hex digits, then "cursor COL ROW".
#include "tests/support/text_dump.h"
#include <fstream>

std::string TextScreen::Row(int row) const
{
    std::string text;
    for (int column = 1; column <= 80; column++)
        text += static_cast<char>(Character(column, row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool ReadTextScreen(const std::string& path, TextScreen& screen)
{
    std::ifstream in(path);
    screen.cells.clear();
    std::string word;
    while (screen.cells.size() < 2000 && in >> word)
        screen.cells.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
    return screen.cells.size() == 2000 && in >> word && word == "cursor" && in >> screen.column >> screen.row;
}
