// The one sentence for a file that could not be written to its end.
#pragma once
#include <string.h>
#include <string>

// "Could not complete the file 'PATH': REASON." with the system's words for `error`
// (an errno value).
inline std::string FileProblem(const std::string& path, int error)
{
    return "Could not complete the file '" + path + "': " + strerror(error) + ".";
}
