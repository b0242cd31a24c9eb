// The DOSBox tests' shared checks and the files they read.
#include "tests/machine/dos/dos_test_support.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// The DOS build of the intro, which the DOSBox runs copy in.
const std::string IntroCom = std::string(BUILD_DIR) + "/INTRO.COM";

std::string DosHelper(const std::string& name)
{
    // Helper programs are built next to these tests, for example tests/machine/dos/STATE.COM.
    return std::string(BUILD_DIR) + "/tests/machine/dos/" + name + ".COM";
}

const std::vector<uint16_t>& HostEndScreen()
{
    // Filled on the first call and reused. When the dump can't be read it stays empty, so each
    // later call runs the host build again.
    static std::vector<uint16_t> cells;
    if (cells.empty()) {
        std::string folder = std::string(BUILD_DIR) + "/tests/machine/dos/runs/host-end";
        std::filesystem::create_directories(folder);
        // A host build that never ends must not hold up the test.
        CommandOutput("timeout 120 " + std::string(INTRO_BINARY) + " --headless --key 3 --text-dump " + folder +
                      "/screen.txt");
        int column = 0, row = 0;
        // The cursor position is read but not kept; only the cells are compared.
        if (!ReadTextDump(folder + "/screen.txt", cells, column, row))
            cells.clear();
    }
    return cells;
}

std::string NotARunThrough(const DosCommandEnd& end)
{
    std::ostringstream out;
    if (end.exitCode != 0)
        out << "exit code " << end.exitCode << "\n";
    if (HostEndScreen().empty())
        out << "the host build gave no end screen\n";
    else if (end.cells != HostEndScreen())
        out << "text screen:\n" << ScreenText(end.cells) << "not the host build's:\n" << ScreenText(HostEndScreen());
    return out.str();
}

std::vector<DosStep> KeyedRunSteps()
{
    // Up to 30 s for the graphics, a second of them, then Space to end them.
    return {AwaitGraphicsStep(30000), WaitStep(1000), KeyStep("space")};
}

unsigned long IntroMapAddress(const std::string& symbol)
{
    std::ifstream map(std::string(BUILD_DIR) + "/machine/dos/INTRO.map");
    std::string line;
    while (std::getline(map, line)) {
        std::istringstream words(line);
        std::string address, name, more;
        // A line counts only with exactly two words, a 0x address and then the symbol, so "0x1a2b
        // IntroMain" gives 0x1a2b. 0 means no such line or no map file.
        if (words >> address >> name && name == symbol && !(words >> more) && address.rfind("0x", 0) == 0)
            return std::stoul(address, nullptr, 16);
    }
    return 0;
}

bool ReadMachineState(const std::string& path, MachineState& state)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 256 vectors of 4 bytes and five words. Any other size, including a file that is missing,
    // returns false with state unchanged.
    if (bytes.size() != 1024 + 10)
        return false;
    auto word = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    for (int i = 0; i < 256; ++i)
        state.vectors[i] = static_cast<uint32_t>(word(4 * i + 2)) << 16 | word(4 * i);
    state.keyboardHead = word(1024);
    state.keyboardTail = word(1026);
    state.keyboardStart = word(1028);
    state.keyboardEnd = word(1030);
    state.largestBlock = word(1032);
    return true;
}

std::string StateDifferences(const MachineState& before, const MachineState& after)
{
    std::ostringstream out;
    out << std::hex;
    for (int i = 0; i < 256; ++i)
        if (before.vectors[i] != after.vectors[i])
            out << "vector " << i << "h: " << before.vectors[i] << " before, " << after.vectors[i] << " after\n";
    if (before.largestBlock != after.largestBlock)
        out << "largest free block: " << before.largestBlock << "h paragraphs before, " << after.largestBlock
            << "h after\n";
    if (before.keyboardStart != after.keyboardStart || before.keyboardEnd != after.keyboardEnd)
        out << "keyboard buffer moved: " << before.keyboardStart << "-" << before.keyboardEnd << " before, "
            << after.keyboardStart << "-" << after.keyboardEnd << " after\n";
    // Head and tail are checked only after the runs: if they are equal, the buffer is empty,
    // wherever they point.
    if (after.keyboardHead != after.keyboardTail)
        out << "keys left in the buffer: head " << after.keyboardHead << ", tail " << after.keyboardTail << "\n";
    return out.str();
}
