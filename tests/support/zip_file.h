// The entries of a zip file, read with nothing but zlib, so that the release zips are
// checked by a reader of our own and not by the tool that wrote them.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string bytes;      // inflated
    uint16_t dosTime = 0;   // as stored: hours, minutes, seconds / 2
    uint16_t dosDate = 0;   // years since 1980, month, day
    bool crcMatches = false;
};

// Every entry in the order of the central directory; false with the reason in `problem`
// when the file is not a whole, readable zip (stored or deflated entries only).
bool ReadZip(const std::string& path, std::vector<ZipEntry>& entries, std::string& problem);
