// Shell command lines run from the tests: their exit code, their output, a bound on
// their time, and whether a tool they need is installed.
#pragma once
#include <string>

// Runs a shell command line; its exit code, or -1 when it did not exit by itself.
int RunCommand(const std::string& command);
// Runs a shell command line; its exit code, and its standard output and error in `output`.
int RunCapturing(const std::string& command, std::string& output);
// What a shell command line prints, standard error included.
std::string CommandOutput(const std::string& command);

struct ProgramResult {
    int exitCode;          // the program's, or 124 when it ran out of time
    std::string errors;    // what it wrote to stderr
};

// Runs `command` (a shell command line) with at most `seconds` of real time,
// collecting its stderr in `folder`.
ProgramResult RunBounded(const std::string& command, const std::string& folder, int seconds = 120);

// True when `name` is a program on PATH.
bool ToolFound(const std::string& name);
