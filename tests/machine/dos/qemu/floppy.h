// The test loader's boot floppy: a 1.44 MB image that holds the loader from sector
// 0, the run sector (what to run, and the seed), a file table and the files.
// loader.S reads the same layout.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

const int FloppySectors = 2880;
const int RunLba = 30;
const int DirectoryLba = 31;
const int FirstFileLba = 32;
const int DirectoryEntries = 16;  // 32 bytes each: name[16], first sector, size
const int MaxCommandLength = 127;

// Writes IMAGE with the loader and the files (stored under their names in upper
// case), set to run INTRO.COM; false with `error` set when one cannot be read,
// a name is not 8.3 or they do not fit.
bool MakeFloppy(const std::string& image, const std::string& loader, const std::vector<std::string>& files,
                std::string& error);
// Sets what the loader runs: COMMAND is the program's name and its command tail
// ("BREAKIN.COM 40"); with `seedGiven`, the BIOS tick count is `seed` as it starts.
bool WriteRunSector(const std::string& image, const std::string& command, bool seedGiven, uint32_t seed);
