// Runs of the host program from the tests, bounded in time, and readers for what a
// run leaves behind: its trace, its text screen and the OPL2 sound after it.
#pragma once
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/text_dump.h"
#include "tests/support/trace_file.h"

// The host program with `arguments`, headless, bounded in time.
ProgramResult RunHeadless(const std::string& arguments, const std::string& folder);

// Plays the trace's OPL2 register writes into a fresh emulator at their times and
// renders on past the last line: the loudest sample in the last `tail` ms of the
// `after` ms that follow it.
int OplPeakAfterTrace(const std::vector<TraceEvent>& trace, int after, int tail);

// A WAV file whose header's sizes agree with the file's; its samples in `samples`.
::testing::AssertionResult WholeWav(const std::string& path, std::vector<int16_t>* samples = nullptr);
// A text file whose last line is whole, with `lines` lines (0: any number): a trace, or a
// text dump of 25 rows and the cursor.
::testing::AssertionResult WholeText(const std::string& path, size_t lines);
