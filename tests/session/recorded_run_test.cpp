// Headless runs recorded before the host side was laid out in its three layers
// (virtual PC, session, front ends) and before the machine became one value: the same
// commands must give the same files, byte for byte, and the same sound samples up to
// the intro's end. A change of layout changes no behaviour. Each file's fingerprint of
// every 4 KiB (recorded_blocks.txt) tells where a changed file first differs.
//
// To record the blocks again (only when a change of behaviour is meant):
//   RECORD_BLOCKS=tests/session/recorded_blocks.txt build/intro_tests --gtest_filter='RecordedRun.*'
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

// FNV-1a, 64 bits: enough to tell any change in a file from none.
uint64_t Fingerprint(const std::string& bytes, size_t from = 0, size_t count = std::string::npos)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    size_t end = count == std::string::npos ? bytes.size() : std::min(bytes.size(), from + count);
    for (size_t i = from; i < end; i++) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

const size_t BlockSize = 4096;

std::vector<uint64_t> BlockFingerprints(const std::string& bytes)
{
    std::vector<uint64_t> blocks;
    for (size_t from = 0; from < bytes.size(); from += BlockSize)
        blocks.push_back(Fingerprint(bytes, from, BlockSize));
    return blocks;
}

// The recorded blocks of each file, by "run/file": one line each, the name, then the
// blocks' fingerprints in hex.
std::map<std::string, std::vector<uint64_t>> ReadRecordedBlocks()
{
    std::map<std::string, std::vector<uint64_t>> recorded;
    std::istringstream lines(ReadFile(std::string(SOURCE_DIR) + "/tests/session/recorded_blocks.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, hex;
        fields >> name;
        while (fields >> hex)
            recorded[name].push_back(strtoull(hex.c_str(), nullptr, 16));
    }
    return recorded;
}

// Where `bytes` first differs from the recorded blocks: the block's bytes and, in a
// text file, the line it starts in and what this run has there.
std::string FirstDifference(const std::string& bytes, const std::vector<uint64_t>& recorded, bool text)
{
    std::vector<uint64_t> blocks = BlockFingerprints(bytes);
    size_t block = 0;
    while (block < blocks.size() && block < recorded.size() && blocks[block] == recorded[block])
        block++;
    if (block == blocks.size() && block == recorded.size())
        return "the blocks match: only the whole-file fingerprint was recorded otherwise";
    size_t from = block * BlockSize;
    std::ostringstream where;
    where << "first differs in bytes " << from << " to " << from + BlockSize - 1;
    if (block >= blocks.size() || block >= recorded.size())
        where << " (this run's file is " << (blocks.size() < recorded.size() ? "shorter" : "longer") << ")";
    if (text && from < bytes.size()) {
        size_t lineStart = bytes.rfind('\n', from) == std::string::npos ? 0 : bytes.rfind('\n', from) + 1;
        size_t line = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(lineStart), '\n');
        size_t lineEnd = bytes.find('\n', lineStart);
        where << ", from line " << line << ", which this run has as \""
              << bytes.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart) << "\"";
    }
    return where.str();
}

struct RecordedFile {
    const char* name;
    size_t size;      // of what is fingerprinted: a WAV file's samples, after its 44-byte header
    uint64_t fingerprint;
};

struct RecordedRun {
    const char* name;
    const char* arguments;
    int exitCode;
    RecordedFile files[9];
};

const RecordedRun Runs[] = {
    {"through",
     "--seed 7 --key 9 --key 9.5:a --shot 1:prompt.png --shot 6:graphics.png --shot 14.5:credits.png "
     "--text-dump dump.txt --trace run.trace --wav sound.wav",
     0,
     {{"prompt.png", 824, 0x996c5384ae28ef26ull},
      {"prompt.txt", 10011, 0x1708ff5c7411cbe9ull},
      {"graphics.png", 5929, 0x03dae3e2b9037b7bull},
      {"credits.png", 1017, 0xd354ec002d7a14aeull},
      {"credits.txt", 10012, 0x745b50a58a572166ull},
      {"dump.txt", 10011, 0xfa545846b61635d4ull},
      {"run.trace", 2538029, 0x9dc8e08ed12a3401ull},
      {"sound.wav", 4181164, 0x06db5a4fca982a61ull}}},
    {"broken",
     "--seed 3 --no-opl --key 4:ctrl-break --text-dump break.txt --trace break.trace --wav break.wav",
     255,
     {{"break.txt", 10011, 0xebc258ecbd3b043dull},
      {"break.trace", 2402021, 0x140433aea6dc3f81ull},
      {"break.wav", 1561360, 0xa5e5c616343f6065ull}}},
    {"dbopl",
     "--seed 7 --fm-core dbopl --key 9 --shot 6:g.png --text-dump dump.txt --trace run.trace --wav s.wav",
     0,
     {{"g.png", 5929, 0x03dae3e2b9037b7bull},
      {"dump.txt", 10011, 0xfa545846b61635d4ull},
      {"run.trace", 2537988, 0xdf756ce394aa960dull},
      {"s.wav", 4181164, 0x0bd7170ade121a9dull}}},
};

TEST(RecordedRun, GivesTheRecordedFilesByteForByte)
{
    const char* recordTo = getenv("RECORD_BLOCKS");
    std::map<std::string, std::vector<uint64_t>> recorded = ReadRecordedBlocks();
    std::ostringstream record;
    for (const RecordedRun& run : Runs) {
        SCOPED_TRACE(run.name);
        std::string dir = ScratchDir(std::string("recorded-run-") + run.name);
        int code = RunCommand("cd '" + dir + "' && " + INTRO_BINARY + " --headless " + run.arguments);
        EXPECT_EQ(code, run.exitCode);
        for (const RecordedFile& file : run.files) {
            if (!file.name)
                continue;
            std::string name = file.name;
            std::string bytes = ReadFile(dir + "/" + name);
            if (name.find(".wav") != std::string::npos) {
                // The samples up to the intro's end; a recording's tail of silence follows.
                bytes.erase(0, 44);
                ASSERT_GE(bytes.size(), file.size) << file.name;
                bytes.resize(file.size);
            }
            std::string key = std::string(run.name) + "/" + name;
            if (recordTo) {
                record << key << std::hex;
                for (uint64_t block : BlockFingerprints(bytes))
                    record << " " << block;
                record << std::dec << "\n";
                continue;
            }
            bool text = name.find(".txt") != std::string::npos || name.find(".trace") != std::string::npos;
            EXPECT_TRUE(bytes.size() == file.size && Fingerprint(bytes) == file.fingerprint)
                << key << " is " << bytes.size() << " bytes (recorded: " << file.size << "), and "
                << FirstDifference(bytes, recorded[key], text);
        }
    }
    if (recordTo)
        WriteFile(recordTo, record.str());
}

} // namespace
