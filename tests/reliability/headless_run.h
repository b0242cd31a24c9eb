// Runs of the host program from the tests, bounded in time, and readers for what a
// run leaves behind: its trace, its text screen and the OPL2 sound after it.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "tests/support/text_dump.h"
#include "tests/support/trace_file.h"

struct ProgramResult {
    int exitCode;          // the program's, or 124 when it ran out of time
    std::string errors;    // what it wrote to stderr
};

// Runs `command` (a shell command line) with at most `seconds` of real time,
// collecting its stderr in `folder`.
ProgramResult RunBounded(const std::string& command, const std::string& folder, int seconds = 120);
// The host program with `arguments`, headless.
ProgramResult RunHeadless(const std::string& arguments, const std::string& folder);


// Plays the trace's OPL2 register writes into a fresh emulator at their times and
// renders on past the last line: the loudest sample in the last `tail` ms of the
// `after` ms that follow it.
int OplPeakAfterTrace(const std::vector<TraceEvent>& trace, int after, int tail);
