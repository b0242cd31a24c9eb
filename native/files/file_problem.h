// The one sentence for a file that could not be written to its end, and taking away
// what is left of it.
#pragma once
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <string>

// "Could not complete the file 'PATH': REASON." with the system's words for `error`
// (an errno value).
inline std::string FileProblem(const std::string& path, int error)
{
    return "Could not complete the file '" + path + "': " + strerror(error) + ".";
}

// Closes `file`, written as `path`; false with the sentence in `problem` when a write
// failed on the way (`writeError`, an errno value, or stdio's error flag: libpng and
// stdio flush as they go) or when the close itself did.
inline bool CloseWrittenFile(FILE* file, const std::string& path, int writeError, std::string& problem)
{
    int error = writeError ? writeError : ferror(file) ? (errno ? errno : EIO) : 0;
    if (fclose(file) != 0 && !error)
        error = errno;
    if (error)
        problem = FileProblem(path, error);
    return !error;
}

// Removes the file at `path` when it is a plain file: never a device such as /dev/full
// or /dev/null that the output was sent to, nor whatever a link points to.
inline void RemovePlainFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        remove(path.c_str());
}
