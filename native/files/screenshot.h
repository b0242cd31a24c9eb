// Pictures and dumps of the virtual PC's screen.
#pragma once
#include <string>

// Each writes its file whole or leaves none; on failure, false with one sentence that
// names the file and the system's reason in `problem`.
// Saves the screen as shown: mode 13h as a 320x200 indexed PNG with the DAC as its
// palette; text mode as the rendered 640x400 picture plus the cell dump beside it.
// With `inspected`, the picture is the screen beside the inspector's panel
// (inspected.h), an RGB PNG, in either mode; text mode's cells are dumped as well.
bool SaveScreenshot(const std::string& path, std::string& problem, bool inspected = false);
// The text screen: 25 lines of 80 cells "CCAA", then "cursor COL ROW" (1-based).
bool SaveTextDump(const std::string& path, std::string& problem);
// The cell dump beside a text-mode shot: "x.png" gives "x.txt".
std::string ShotTextPath(const std::string& path);
