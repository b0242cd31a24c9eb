/*
 * Runs shell commands for their exit code (-1 when they did not exit normally), reads files whole,
 * and empties scratch folders with rm -rf and remakes them with mkdir -p under this build's
 * folder.
 */
#include "tests/support/machine_fixture.h"
#include <stdlib.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>

int RunProgram(const std::string& command)
{
    int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string ScratchDir(const std::string& name)
{
    std::string dir = std::string(BUILD_DIR) + "/test-scratch/" + name;
    RunProgram("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    return dir;
}
