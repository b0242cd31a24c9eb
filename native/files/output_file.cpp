// Output files written under a temporary name and renamed into place when whole.
#include "native/files/output_file.h"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string FileProblem(const std::string& path, int error)
{
    return "Could not complete the file '" + path + "': " + strerror(error) + ".";
}

// The temporaries that exist now, kept in fixed arrays so that a signal handler can
// remove them. A run has at most a few at once: the WAV, the trace, the video, a
// shot with its text and a text dump.
const int MostTemporaries = 16;
static char Temporaries[MostTemporaries][PATH_MAX];
static volatile sig_atomic_t TemporaryUsed[MostTemporaries];

static void RemoveTemporaries()
{
    for (int slot = 0; slot < MostTemporaries; slot++)
        if (TemporaryUsed[slot]) {
            unlink(Temporaries[slot]);
            TemporaryUsed[slot] = 0;
        }
}

static int RememberTemporary(const std::string& path)
{
    // Whatever way the program exits, a temporary it still holds goes with it.
    static bool removedAtExit = false;
    if (!removedAtExit)
        removedAtExit = atexit(RemoveTemporaries) == 0;
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < MostTemporaries; slot++)
        if (!TemporaryUsed[slot]) {
            memcpy(Temporaries[slot], path.c_str(), path.size() + 1);
            TemporaryUsed[slot] = 1;
            return slot;
        }
    return -1;
}

static void ForgetTemporary(OutputFile& output)
{
    if (output.slot >= 0)
        TemporaryUsed[output.slot] = 0;
    output.slot = -1;
    output.temporary.clear();
}

static void RemoveTemporariesAndDie(int number)
{
    RemoveTemporaries();
    raise(number); // the handler was reset on entry: the signal now does what it always does
}

void RemoveTemporariesOnDeadlySignals()
{
    const int deadly[] = {SIGQUIT, SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS,
                          SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
    for (int number : deadly) {
        struct sigaction current;
        // A signal ignored by whoever started us stays ignored.
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = RemoveTemporariesAndDie;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(number, &action, nullptr);
    }
}

// The file a name stands for: a link is followed, so that the rename replaces the
// file it points to, not the link.
static std::string TargetOf(const std::string& path)
{
    struct stat link;
    char resolved[PATH_MAX];
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

// Where the bytes for `path` go: 0 for a temporary beside it, -1 straight to it (a
// device or a pipe), or an errno that says why nothing can be written there.
static int Destination(const std::string& target, struct stat& existing, bool& exists)
{
    exists = stat(target.c_str(), &existing) == 0;
    if (target.empty() || target.back() == '/' || (exists && S_ISDIR(existing.st_mode)))
        return EISDIR;
    if (exists && !S_ISREG(existing.st_mode))
        return access(target.c_str(), W_OK) == 0 ? -1 : errno;
    // A file its owner made read-only stays: the rename would replace it all the same.
    if (exists && access(target.c_str(), W_OK) != 0)
        return errno;
    return 0;
}

// Makes ".NAME.XXXXXX.part" in the target's folder, with the mode the file would have
// had if written in place; its descriptor, or -1 with errno in `error`.
static int MakeTemporary(OutputFile& output, const struct stat& existing, bool exists, int& error)
{
    size_t slash = output.target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : output.target.substr(0, slash + 1);
    std::string name = output.target.substr(folder.size());
    if (name.size() > 200)
        name.resize(200); // room for the marks within the system's limit on a name
    std::string pattern = folder + "." + name + ".XXXXXX.part";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    int fd = mkostemps(buffer.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    output.temporary = buffer.data();
    output.slot = RememberTemporary(output.temporary);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, exists ? existing.st_mode & 07777 : 0666 & ~mask);
    return fd;
}

int CheckOutputFile(const std::string& path)
{
    OutputFile output;
    int error = 0;
    if (!CreateOutputFile(output, path, error))
        return error;
    AbandonOutputFile(output);
    return 0;
}

// Sets up `output` for `path` and makes the temporary; its descriptor, -1 when the
// file is written directly, or -2 with errno in `error`.
static int Create(OutputFile& output, const std::string& path, int& error)
{
    output = OutputFile();
    output.path = path;
    output.target = TargetOf(path);
    struct stat existing;
    bool exists;
    int destination = Destination(output.target, existing, exists);
    if (destination > 0) {
        error = destination;
        return -2;
    }
    if (destination < 0)
        return -1;
    int fd = MakeTemporary(output, existing, exists, error);
    return fd < 0 ? -2 : fd;
}

bool CreateOutputFile(OutputFile& output, const std::string& path, int& error)
{
    int fd = Create(output, path, error);
    if (fd >= 0)
        close(fd);
    return fd != -2;
}

bool OpenOutputFile(OutputFile& output, const std::string& path, int& error)
{
    int fd = Create(output, path, error);
    if (fd == -2)
        return false;
    output.file = fd >= 0 ? fdopen(fd, "wb") : fopen(path.c_str(), "wb");
    if (output.file)
        return true;
    error = errno;
    if (fd >= 0)
        close(fd);
    AbandonOutputFile(output);
    return false;
}

void NoteWriteError(OutputFile& output)
{
    if (!output.writeError)
        output.writeError = errno ? errno : EIO;
}

bool FinishOutputFile(OutputFile& output, std::string& problem)
{
    int error = output.writeError;
    if (output.file) {
        if (fflush(output.file) != 0 && !error)
            error = errno;
        if (ferror(output.file) && !error)
            error = errno ? errno : EIO;
        // Synced before the rename, so that after a power cut the name holds all of it.
        if (!output.temporary.empty() && fsync(fileno(output.file)) != 0 && !error)
            error = errno;
        if (fclose(output.file) != 0 && !error)
            error = errno;
        output.file = nullptr;
    }
    if (!error)
        return true;
    problem = FileProblem(output.path, error);
    AbandonOutputFile(output);
    return false;
}

bool PublishOutputFile(OutputFile& output, std::string& problem)
{
    if (output.temporary.empty())
        return true;
    if (rename(output.temporary.c_str(), output.target.c_str()) != 0) {
        problem = FileProblem(output.path, errno);
        AbandonOutputFile(output);
        return false;
    }
    ForgetTemporary(output);
    return true;
}

bool CompleteOutputFile(OutputFile& output, std::string& problem)
{
    return FinishOutputFile(output, problem) && PublishOutputFile(output, problem);
}

void AbandonOutputFile(OutputFile& output)
{
    if (output.file)
        fclose(output.file);
    output.file = nullptr;
    if (!output.temporary.empty())
        unlink(output.temporary.c_str());
    ForgetTemporary(output);
}
