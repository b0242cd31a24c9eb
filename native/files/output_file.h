// Files that appear whole or not at all. Each output is written under a hidden name
// beside its final one, ".NAME.XXXXXX.part" in the same folder, and renamed onto NAME
// only once every byte is written and synced. A run that fails or is stopped removes
// its temporaries; one killed outright (SIGKILL, a power cut) may leave a ".part"
// file, never a partial NAME. A name that is not a plain file (a device such as
// /dev/stdout or /dev/null, a named pipe) cannot be renamed onto: it is written
// directly.
#pragma once
#include <stdio.h>
#include <string>

// "Could not complete the file 'PATH': REASON." with the system's words for `error`.
std::string FileProblem(const std::string& path, int error);

struct OutputFile {
    std::string path;      // the final name, as given
    std::string target;    // the final name with a link followed: what the rename replaces
    std::string temporary; // the hidden name written until the file is whole; empty when written directly
    FILE* file = nullptr;
    int writeError = 0;    // errno of the first write that failed; 0 if none
    int slot = -1;         // its place in the table of temporaries to clean up
};

// Whether a file could be made at `path`: 0, or the errno that says why not. Creates
// and removes a temporary beside it; creates nothing under `path`.
int CheckOutputFile(const std::string& path);
// Creates the temporary for `path` (or, for a device or pipe, nothing) without opening
// it for writing, for a program that writes the file itself; false with errno in `error`.
bool CreateOutputFile(OutputFile& output, const std::string& path, int& error);
// Creates the temporary and opens it (or the device or pipe) for writing; false with
// errno in `error`.
bool OpenOutputFile(OutputFile& output, const std::string& path, int& error);
// Keeps the first failed write's errno, read from errno now.
void NoteWriteError(OutputFile& output);
// Flushes, syncs and closes the file, leaving it under its temporary name; false with
// the sentence naming the file and the reason in `problem`, the temporary removed.
bool FinishOutputFile(OutputFile& output, std::string& problem);
// Renames a finished temporary onto its final name; false with the sentence in `problem`.
bool PublishOutputFile(OutputFile& output, std::string& problem);
// FinishOutputFile, then PublishOutputFile.
bool CompleteOutputFile(OutputFile& output, std::string& problem);
// Closes the file if it is open and removes its temporary.
void AbandonOutputFile(OutputFile& output);

// A temporary still there when the program exits is removed then. This also removes
// them when the program dies of a signal it does not handle (SIGSEGV, SIGABRT,
// SIGQUIT...): call it once at the start.
void RemoveTemporariesOnDeadlySignals();
