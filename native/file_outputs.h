// What a run of the native program leaves in files: screenshots at given times, the
// text screen at the end, the trace, the WAV file and the video, each an output of
// the session, completed however the run ends.
#pragma once
#include <string>
#include "native/options.h"

// Checks that every output file can be written and that ffmpeg is there for a video;
// false with one sentence in `error`.
bool CheckFileOutputs(const Options& options, std::string& error);
// Opens the files and adds them to the session; false with one sentence in `error`.
bool AddFileOutputs(const Options& options, std::string& error);
