// Two headless runs recorded before the host side was laid out in its three layers
// (virtual PC, session, front ends): the same commands must give the same files, byte
// for byte, and the same sound samples up to the intro's end. A change of layout
// changes no behaviour.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

// FNV-1a, 64 bits: enough to tell any change in a file from none.
uint64_t Fingerprint(const std::string& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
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
};

TEST(RecordedRun, GivesTheRecordedFilesByteForByte)
{
    for (const RecordedRun& run : Runs) {
        SCOPED_TRACE(run.name);
        std::string dir = ScratchDir(std::string("recorded-run-") + run.name);
        int code = RunCommand("cd '" + dir + "' && " + INTRO_BINARY + " --headless " + run.arguments);
        EXPECT_EQ(code, run.exitCode);
        for (const RecordedFile& file : run.files) {
            if (!file.name)
                continue;
            std::string bytes = ReadFile(dir + "/" + file.name);
            if (std::string(file.name).find(".wav") != std::string::npos) {
                // The samples up to the intro's end; a recording's tail of silence follows.
                bytes.erase(0, 44);
                ASSERT_GE(bytes.size(), file.size) << file.name;
                bytes.resize(file.size);
            }
            EXPECT_EQ(bytes.size(), file.size) << file.name;
            EXPECT_EQ(Fingerprint(bytes), file.fingerprint) << file.name;
        }
    }
}

} // namespace
