// Starting, ending and timing child programs, and the Xvfb displays they draw on.
#include "tests/support/child_process.h"
#include "tests/support/commands.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// In the parent this returns the child's id, or -1 when fork fails; only the child goes on past
// the test below.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& logPath, bool appendLog, int keepFd)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Mode 0644 applies only when the log is created; if the open fails, the child keeps the
    // standard output and error it inherited.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | (appendLog ? O_APPEND : O_TRUNC), 0644);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    // Standard input comes from /dev/null, so a child that reads it sees end of file rather than
    // the test's input.
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    // Every other inherited descriptor up to 1023 is closed; `keepFd` survives so that Xvfb can
    // write its display number to StartDisplay's pipe.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    // putenv keeps the pointer itself; the child's copy of the caller's strings stays in place
    // until execvp replaces the program.
    for (const std::string& variable : environment)
        putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // execvp returns only on failure; 127 is the shell's code for a command not found, and _exit
    // skips the atexit handlers and stdio buffers copied from the parent.
    _exit(127);
}

double FinishProgram(pid_t pid, bool kill, int* status)
{
    if (pid <= 0)
        return -1;
    if (kill)
        ::kill(pid, SIGKILL);
    int waited = 0;
    rusage usage{};
    // wait4 both reaps the child and fills `usage`; a pid that is not an unreaped child gives -1.
    if (wait4(pid, &waited, 0, &usage) != pid)
        return -1;
    if (status)
        *status = waited;
    // For example, 1 s 250000 µs of user time plus 0 s 500000 µs of system time gives 1.75.
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

int StopProgram(pid_t pid, double patience)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    // The child is polled every 50 ms, so the default patience of 5 gives about 100 polls;
    // `waited` counts sleeps, not clock time.
    for (double waited = 0; waited < patience; waited += 0.05) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50000);
    }
    // The blocking wait after SIGKILL reaps the child, so no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

double RunProgram(const std::vector<std::string>& argv, const std::string& logPath)
{
    int status = 0;
    double seconds = FinishProgram(StartProgram(argv, {}, logPath), false, &status);
    // If the start fails, `status` stays 0 but `seconds` is already -1, so the result is -1 either
    // way.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// -displayfd: the server picks a free display and writes its number to the pipe;
// -noreset: without it the server resets when its last client leaves.
bool StartDisplay(VirtualDisplay& display, const std::string& logPath, const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    display.pid = StartProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                                "-screen", "0", screen},
                               {}, logPath, false, fds[1]);
    // The parent closes its write end, so the read below sees end of file if Xvfb exits without
    // writing.
    close(fds[1]);
    std::string number;
    pollfd ready = {fds[0], POLLIN, 0};
    char c;
    // The number is read one byte at a time until a newline, end of file, an error, or 10 s
    // without data.
    while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // For example, "12\n" from Xvfb gives the name ":12".
    display.name = ":" + number;
    if (number.empty()) {
        StopDisplay(display);
        return false;
    }
    return true;
}

void StopDisplay(VirtualDisplay& display)
{
    if (display.pid <= 0)
        return;
    // SIGTERM asks first; StopProgram then allows 5 s before SIGKILL.
    kill(display.pid, SIGTERM);
    StopProgram(display.pid);
    // With pid set to -1, a second call returns at once.
    display.pid = -1;
}

std::string XdoTool(const VirtualDisplay& display, const std::string& arguments)
{
    std::string output;
    RunCapturing("DISPLAY=" + display.name + " timeout 10 xdotool " + arguments, output);
    // When the output has no newline, find gives npos and the whole output is kept.
    return output.substr(0, output.find('\n'));
}

void PressKeys(const VirtualDisplay& display, const std::string& window, const std::string& keys)
{
    XdoTool(display, "keydown --window " + window + " " + keys);
    usleep(150000);
    XdoTool(display, "keyup --window " + window + " " + keys);
}
