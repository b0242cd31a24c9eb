// Shell command lines run through sh, with their exit status decoded.
#include "tests/support/commands.h"
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include "tests/support/files.h"

// Gives -1 when the command died from a signal or could not be run.
static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int RunCommand(const std::string& command) { return ExitCode(system(command.c_str())); }

int RunCapturing(const std::string& command, std::string& output)
{
    output.clear();
    // Appending 2>&1 to the command line merges standard error into the captured output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t count;
    // The output is read until end of file; pclose then gives the status.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    return ExitCode(pclose(pipe));
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    RunCapturing(command, output);
    return output;
}

ProgramResult RunBounded(const std::string& command, const std::string& folder, int seconds)
{
    // The stderr file is overwritten on every call.
    std::string errors = folder + "/stderr";
    // -k: a program that ignores the TERM is killed a few seconds later.
    std::string bounded = "timeout -k 5 " + std::to_string(seconds) + " " + command + " 2>'" + errors + "'";
    ProgramResult result;
    result.exitCode = RunCommand(bounded);
    result.errors = ReadFile(errors);
    return result;
}

// `command -v` is a shell builtin; its output is discarded and only the status counts.
bool ToolFound(const std::string& name) { return RunCommand("command -v " + name + " >/dev/null 2>&1") == 0; }
