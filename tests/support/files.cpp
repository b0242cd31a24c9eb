/*
 * Manages per-test scratch folders and whole-file reads and writes. ScratchDir removes and
 * recreates its folder and ignores errors; ReadFile gives an empty string when the file cannot be
 * read.
 */
#include "tests/support/files.h"
#include <filesystem>
#include <fstream>
#include <sstream>

std::string ScratchDir(const std::string& name)
{
    std::string dir = std::string(BUILD_DIR) + "/test-scratch/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
