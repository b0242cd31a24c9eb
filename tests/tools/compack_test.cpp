// compack: packed files unpack to the very bytes that went in, bad input is
// refused with a message, and the depacker stub in front is plain 8086 code.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/commands.h"
#include "tests/support/files.h"

static const std::string Compack = std::string(BUILD_DIR) + "/tools/compack";
static const std::string DosDir = std::string(BUILD_DIR) + "/machine/dos";

// Bytes with no repeats worth a match.
static std::string Noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 23);
    }
    return bytes;
}

// The smallest stub compack accepts: the jump over the header, data right after it.
static const std::string FakeStub("\xEB\x06\0\0\0\0\x08\x01", 8);

struct Packed {
    int packStatus = -1;
    int unpackStatus = -1;
    std::string message;
    std::string file;
    std::string unpacked;
};

static Packed PackAndUnpack(const std::string& name, const std::string& image, const std::string& stub = FakeStub)
{
    std::string dir = ScratchDir("compack_" + name);
    WriteFile(dir + "/stub.bin", stub);
    WriteFile(dir + "/image.raw", image);
    Packed result;
    result.packStatus = RunCapturing(Compack + " pack " + dir + "/stub.bin " + dir + "/image.raw " + dir + "/out.com",
                                     result.message);
    if (result.packStatus != 0)
        return result;
    result.file = ReadFile(dir + "/out.com");
    std::string unpackMessage;
    result.unpackStatus = RunCapturing(Compack + " unpack " + dir + "/out.com " + dir + "/back.raw", unpackMessage);
    result.message += unpackMessage;
    result.unpacked = ReadFile(dir + "/back.raw");
    return result;
}

TEST(Compack, RoundTripsEveryKindOfImage)
{
    std::string block = Noise(4096, 7);
    struct Case {
        const char* name;
        std::string image;
        size_t maxPackedSize;  // the packed data alone, after the stub
    } cases[] = {
        {"empty", "", 0},
        {"one_byte", "A", 2},
        {"two_bytes", "AA", 3},
        // One match copies its own output from one byte back, over and over.
        {"long_run", std::string(40000, '\0'), 40000 / 273 * 4},
        {"period_three", [] { std::string s; for (int i = 0; i < 3000; i++) s += "abc"; return s; }(), 200},
        // Match lengths at the edges of the short and long forms.
        {"lengths", Noise(50, 1) + Noise(17, 2) + Noise(50, 3) + Noise(17, 2) + Noise(18, 4) + Noise(30, 5) + Noise(18, 4) +
                        Noise(273, 6) + Noise(9, 8) + Noise(273, 6) + Noise(274, 9) + Noise(9, 10) + Noise(274, 9),
         2000},
        // The farthest match the window allows, and one just out of its reach.
        {"distance_4096", block + block, 4096 + 4096 / 8 + 1 + 4096 / 273 * 4 + 4},
        {"distance_4097", block + "x" + block, 2 * 4097 + 2 * 4097 / 8 + 2},
        {"incompressible", Noise(30000, 11), 30000 + 30000 / 8 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packed packed = PackAndUnpack(c.name, c.image);
        ASSERT_EQ(packed.packStatus, 0) << packed.message;
        ASSERT_EQ(packed.unpackStatus, 0) << packed.message;
        EXPECT_TRUE(packed.unpacked == c.image) << "unpacked " << packed.unpacked.size() << " bytes of " << c.image.size();
        EXPECT_LE(packed.file.size(), FakeStub.size() + c.maxPackedSize);
        // The header tells the stub where the file and the image end.
        ASSERT_GE(packed.file.size(), 8u);
        auto word = [&](int at) { return static_cast<uint8_t>(packed.file[at]) | static_cast<uint8_t>(packed.file[at + 1]) << 8; };
        EXPECT_EQ(word(2), 0x100 + packed.file.size());
        EXPECT_EQ(word(4), 0x100 + c.image.size());
    }
}

TEST(Compack, RefusesBadInputWithAMessage)
{
    std::string dir = ScratchDir("compack_errors");
    Packed good = PackAndUnpack("errors_good", Noise(500, 3) + Noise(500, 3));
    ASSERT_EQ(good.packStatus, 0) << good.message;
    struct Case {
        const char* name;
        std::string command;
        const char* message;
    } cases[] = {
        {"not_a_stub", "pack", "is not a depacker stub"},
        {"image_too_big", "pack", "does not fit a .COM's segment"},
        {"truncated", "unpack", "ends early"},
        {"header_mismatch", "unpack", "does not match the file"},
        {"not_packed", "unpack", "not a packed .COM"},
        {"missing_file", "unpack", "cannot read"},
    };
    WriteFile(dir + "/small.raw", "hello");
    WriteFile(dir + "/big.raw", Noise(0xFF00, 5));
    WriteFile(dir + "/fake.bin", FakeStub);
    WriteFile(dir + "/not_a_stub.bin", "\x90\x90\x90\x90\x90\x90\x90\x90");
    std::string truncated = good.file.substr(0, good.file.size() - 40);
    truncated[2] = static_cast<char>((0x100 + truncated.size()) & 0xFF);
    truncated[3] = static_cast<char>((0x100 + truncated.size()) >> 8);
    WriteFile(dir + "/truncated.com", truncated);
    WriteFile(dir + "/header_mismatch.com", good.file + "extra");
    WriteFile(dir + "/not_packed.com", "\xB4\x4C\xCD\x21 a plain program");
    std::string arguments[] = {
        "not_a_stub.bin small.raw out.com", "fake.bin big.raw out.com", "truncated.com out.raw",
        "header_mismatch.com out.raw", "not_packed.com out.raw", "no_such_file.com out.raw",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(cases[i].name);
        std::string command = "cd " + dir + " && " + Compack + " " + cases[i].command + " " + arguments[i];
        std::string output;
        int status = RunCapturing(command, output);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(cases[i].message), std::string::npos) << output;
    }
}

// The build's own INTRO.COM holds exactly the linked image, behind the real stub.
TEST(Compack, IntroComUnpacksToTheLinkedImage)
{
    std::string raw = ReadFile(DosDir + "/INTRO.RAW"), stub = ReadFile(DosDir + "/DEPACK.BIN");
    if (raw.empty() || stub.empty())
        GTEST_SKIP() << "no real-mode build here";
    Packed packed = PackAndUnpack("intro", raw, stub);
    ASSERT_EQ(packed.packStatus, 0) << packed.message;
    EXPECT_TRUE(packed.unpacked == raw);
    EXPECT_TRUE(packed.file == ReadFile(std::string(BUILD_DIR) + "/INTRO.COM")) << "INTRO.COM is not the packed INTRO.RAW";
}

// The stub runs before the image's own CPU check: an 8086 must be able to run it.
TEST(Compack, StubIsPlain8086Code)
{
    std::string stub = ReadFile(DosDir + "/DEPACK.BIN");
    if (stub.empty())
        GTEST_SKIP() << "no real-mode build here";
    size_t code = stub.find("Not enough");
    ASSERT_NE(code, std::string::npos);
    std::string listing;
    RunCapturing("objdump -D -b binary -m i8086 --stop-address=" + std::to_string(code) + " " + DosDir + "/DEPACK.BIN",
                 listing);
    ASSERT_NE(listing.find("lret"), std::string::npos) << listing;
    for (const char* forbidden : {"(bad)", "%e", "%fs", "%gs", "data32", "addr32", "movz", "movsx", "pusha", "popa", "push   $",
                                  "shl    $0x", "shr    $0x", "enter", "leave"}) {
        std::string text = listing;
        // The string instructions name ES:DI, which an 8086 has.
        for (size_t at; (at = text.find("%es")) != std::string::npos;)
            text.erase(at, 3);
        EXPECT_EQ(text.find(forbidden), std::string::npos) << forbidden << " in\n" << listing;
    }
}
