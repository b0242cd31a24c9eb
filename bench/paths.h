// Where the build keeps the programs that bench/run measures, and where the
// measurements keep their files.
#pragma once
#include <string>

std::string BuildPath(const std::string& relative);
std::string RunFolder();
