// Runs of the host program from the tests, and readers for what they leave.
#include "tests/reliability/headless_run.h"

#include <adplug/nemuopl.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "machine/host/opl2.h"
#include "tests/support/machine_fixture.h"

ProgramResult RunBounded(const std::string& command, const std::string& folder, int seconds)
{
    std::string errors = folder + "/stderr";
    // -k: a program that ignores the TERM is killed a few seconds later.
    std::string bounded = "timeout -k 5 " + std::to_string(seconds) + " " + command + " 2>'" + errors + "'";
    ProgramResult result;
    result.exitCode = RunProgram(bounded);
    result.errors = ReadFile(errors);
    return result;
}

ProgramResult RunHeadless(const std::string& arguments, const std::string& folder)
{
    return RunBounded(std::string(INTRO_BINARY) + " --headless " + arguments, folder);
}

std::vector<TraceLine> ReadTrace(const std::string& path)
{
    std::vector<TraceLine> trace;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        TraceLine parsed;
        std::istringstream fields(line);
        fields >> parsed.us >> parsed.kind >> parsed.first >> parsed.second;
        parsed.text = line;
        trace.push_back(parsed);
    }
    return trace;
}

long long FirstTime(const std::vector<TraceLine>& trace, const std::string& kind, const std::string& first)
{
    for (const TraceLine& line : trace)
        if (line.kind == kind && line.first == first)
            return line.us;
    return -1;
}

std::string TextScreen::Row(int row) const
{
    std::string text;
    for (int column = 1; column <= 80; column++)
        text += static_cast<char>(Character(column, row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool ReadTextScreen(const std::string& path, TextScreen& screen)
{
    std::istringstream in(ReadFile(path));
    screen.cells.clear();
    std::string word;
    while (screen.cells.size() < 2000 && in >> word)
        screen.cells.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
    return screen.cells.size() == 2000 && in >> word && word == "cursor" && in >> screen.column >> screen.row;
}

int OplPeakAfterTrace(const std::vector<TraceLine>& trace, int after, int tail)
{
    CNemuopl chip(OplSampleRate);
    chip.init();
    int64_t rendered = 0;
    int peak = 0;
    auto renderTo = [&](long long us, bool measure) {
        int64_t target = us * OplSampleRate / 1000000;
        short frames[2 * 512];
        while (rendered < target) {
            int count = static_cast<int>(std::min<int64_t>(512, target - rendered));
            chip.update(frames, count);
            rendered += count;
            for (int i = 0; measure && i < 2 * count; i++)
                peak = std::max(peak, abs(frames[i]));
        }
    };
    int index = 0;
    for (const TraceLine& line : trace) {
        if (line.kind != "out")
            continue;
        int port = std::stoi(line.first, nullptr, 16), value = std::stoi(line.second, nullptr, 16);
        if (port == 0x388) {
            index = value;
        } else if (port == 0x389) {
            renderTo(line.us, false);
            chip.write(index, value);
        }
    }
    long long end = trace.empty() ? 0 : trace.back().us;
    renderTo(end + 1000LL * (after - tail), false);
    renderTo(end + 1000LL * after, true);
    return peak;
}
