// The build's folder, fixed when the figures program is built.
#include "bench/paths.h"

std::string BuildPath(const std::string& relative)
{
    return std::string(BUILD_DIR) + "/" + relative;
}

std::string RunFolder()
{
    return BuildPath("bench/runs");
}
