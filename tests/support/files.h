// Files for the tests: a fresh scratch folder per test, and whole files read and written.
#pragma once
#include <string>

// A fresh, empty folder `name` under this build's test-scratch folder, so that builds
// and tests running side by side do not share files; each test names its own.
std::string ScratchDir(const std::string& name);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
