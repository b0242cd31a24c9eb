// AdPlug's HSC-Tracker player (ChscPlayer, from Debian's libadplug-dev) as an
// independent oracle: the song and small fixture modules play through both
// players, and each tick what every channel sounds is compared.
//
// Where the two differ, the module format as this program reads it decides. The
// differences found, and how the comparison treats each:
// 1. AdPlug sounds note byte n one semitone higher: it plays k = n - 1 where the
//    format plays k = n - 2 (note 58 at 437.7 Hz). Pitch is compared through the
//    note byte each player means: ours k + 2, AdPlug's k + 1.
// 2. AdPlug loads an instrument record the other way round: bytes 0, 2, 4, 6, 9
//    into the operator at offset 03h, bytes 1, 3, 5, 7, 10 into the one at 00h.
//    Operator registers are compared with its operators swapped back.
// 3. AdPlug flips bit 7 of a level byte whose bit 6 is set, and
// 4. keeps the instrument's key-scale bits under the level effects Ax, Bx, Cx,
//    where the format sets the whole byte to 4x. Levels are compared by their
//    attenuation (bits 0-5) only. The attenuation itself agrees: with the
//    operators swapped back, AdPlug's Cx sets the same operators as ours.
// 5. AdPlug keys a channel off when it loads an instrument into it; the format's
//    instrument change says nothing about the note, and ours lets it sound on.
//    AdPlug's key-off at a load (B0h := 0 followed by C0h) is left out.
// 6. AdPlug does not sound note byte 61h (97), whose k = 96 lies beyond block 7
//    in its reading; the format plays it at block 7 (a test of our own checks
//    it). The fixtures' notes stop at 60h.
// 7. AdPlug turns a jump 80h + n into FFh when n is not below the module's number
//    of patterns, as if n named a pattern; the format jumps to position n. The
//    fixture with jumps stores more patterns than its largest n.
// 8. AdPlug takes the whole second byte of an instrument change as the number, so
//    80h + i reads past its 128 records; the format takes the low 7 bits (a test
//    of our own checks it). The fixtures name instruments below 80h.
#include <adplug/fprovide.h>
#include <adplug/hsc.h>
#include <stdio.h>
#include <unistd.h>
#include <array>
#include <string>
#include <vector>
#include "music/song.h"
#include "music_fixture.h"
#include "tests/support/test_machine.h"

namespace {

typedef std::vector<std::pair<uint8_t, uint8_t>> TickWrites;

class RecordingOpl : public Copl {
public:
    std::vector<TickWrites> ticks{1};
    void write(int reg, int value) override
    {
        ticks.back().push_back({static_cast<uint8_t>(reg), static_cast<uint8_t>(value)});
    }
    void init() override {}
};

// AdPlug's writes, tick by tick (entry 0: load and rewind).
std::vector<TickWrites> PlayThroughAdPlug(const std::vector<uint8_t>& module, int ticks)
{
    char path[] = "/tmp/oracleXXXXXX.hsc";
    int fd = mkstemps(path, 4);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, module.data(), module.size()), static_cast<ssize_t>(module.size()));
    close(fd);
    RecordingOpl opl;
    ChscPlayer player(&opl);
    CProvider_Filesystem files;
    bool loaded = player.load(path, files);
    unlink(path);
    EXPECT_TRUE(loaded);
    player.rewind(0);
    for (int tick = 1; tick <= ticks; tick++) {
        opl.ticks.emplace_back();
        player.update();
    }
    return opl.ticks;
}

// Ours, tick by tick, on the virtual PC.
std::vector<TickWrites> PlayThroughOurs(const std::vector<uint8_t>& module, int ticks)
{
    VpcPowerOn(TestMachine(), VpcConfig{});
    VpcCaptureTrace(true);
    MusicStart(module.data());
    VpcAdvanceTo(TimerTickTime(ticks));
    MusicStop();
    std::vector<TickWrites> byTick(ticks + 1);
    for (const ChipWrite& write : ChipWrites())
        if (write.tick <= ticks) // the stop's silence falls on the last tick
            byTick[write.tick].push_back({write.reg, write.value});
    byTick[ticks].resize(byTick[ticks].size() - 0xC0);
    VpcCaptureTrace(false);
    VpcClearTrace();
    return byTick;
}

const uint8_t OperatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
const uint8_t OperatorBases[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};

// What a channel sounds at the end of a tick, in terms both players share.
struct ChannelSound {
    bool struck = false; // a note began in this tick
    bool keyed = false;  // key on at the end of the tick
    int note = -1;       // the note byte that the last strike means
    // Registers 20h, 40h, 60h, 80h, E0h of the operators that hold record
    // operator 1 and 2, and C0h.
    uint8_t operators[2][5] = {};
    uint8_t feedback = 0;
};

typedef std::vector<std::array<ChannelSound, 9>> SoundLog;

int NearestEntry(int fNumber)
{
    int entry = 0;
    for (int e = 1; e < 12; e++)
        if (abs(FormatFNumber[e] - fNumber) < abs(FormatFNumber[entry] - fNumber))
            entry = e;
    return entry;
}

// Turns one player's register writes into sounds; `adplug` undoes AdPlug's own
// readings (differences 1, 2 and 5 above; levels lose bits 6-7 on both sides).
SoundLog Listen(const std::vector<TickWrites>& ticks, bool adplug)
{
    SoundLog log;
    std::array<ChannelSound, 9> sound{};
    uint8_t regs[256] = {};
    for (const TickWrites& writes : ticks) {
        for (ChannelSound& channel : sound)
            channel.struck = false;
        for (size_t i = 0; i < writes.size(); i++) {
            auto [reg, value] = writes[i];
            regs[reg] = value;
            if (reg < 0xB0 || reg > 0xB8)
                continue;
            ChannelSound& channel = sound[reg - 0xB0];
            bool loadKeyOff = adplug && value == 0 && i + 1 < writes.size() && writes[i + 1].first == reg + 0x10;
            if (loadKeyOff)
                continue;
            bool on = value & 0x20;
            if (on && !channel.keyed) {
                channel.struck = true;
                int entry = NearestEntry((value & 3) << 8 | regs[reg - 0x10]);
                channel.note = ((value >> 2) & 7) * 12 + entry + (adplug ? 1 : 2);
            }
            channel.keyed = on;
        }
        for (int c = 0; c < 9; c++) {
            for (int o = 0; o < 2; o++) {
                int offset = OperatorOffset[c] + 3 * (adplug ? 1 - o : o);
                for (int b = 0; b < 5; b++) {
                    uint8_t value = regs[OperatorBases[b] + offset];
                    sound[c].operators[o][b] = b == 1 ? value & 0x3F : value; // levels: attenuation only
                }
            }
            sound[c].feedback = regs[0xC0 + c];
        }
        log.push_back(sound);
    }
    return log;
}

std::string Hex(int value)
{
    char text[8];
    snprintf(text, sizeof text, "%02X", value);
    return text;
}

// Every difference between the two logs, one line each.
std::vector<std::string> Differences(const SoundLog& ours, const SoundLog& theirs)
{
    std::vector<std::string> found;
    static const char* const Names[5] = {"20h", "40h", "60h", "80h", "E0h"};
    for (size_t tick = 1; tick < ours.size() && tick < theirs.size(); tick++)
        for (int c = 0; c < 9; c++) {
            const ChannelSound& a = ours[tick][c];
            const ChannelSound& b = theirs[tick][c];
            std::string where = "tick " + std::to_string(tick) + " channel " + std::to_string(c) + ": ";
            if (a.struck != b.struck || (a.struck && a.note != b.note))
                found.push_back(where + "strike " + std::to_string(a.struck) + " note " + std::to_string(a.note) +
                                ", AdPlug strike " + std::to_string(b.struck) + " note " + std::to_string(b.note));
            if (a.keyed != b.keyed)
                found.push_back(where + "key " + std::to_string(a.keyed) + ", AdPlug " + std::to_string(b.keyed));
            for (int o = 0; o < 2; o++)
                for (int r = 0; r < 5; r++)
                    if (a.operators[o][r] != b.operators[o][r])
                        found.push_back(where + "operator " + std::to_string(o + 1) + " " + Names[r] + " " +
                                        Hex(a.operators[o][r]) + ", AdPlug " + Hex(b.operators[o][r]));
            if (a.feedback != b.feedback)
                found.push_back(where + "C0h " + Hex(a.feedback) + ", AdPlug " + Hex(b.feedback));
        }
    return found;
}

void ExpectSameSound(const std::vector<uint8_t>& module, int ticks)
{
    std::vector<std::string> found =
        Differences(Listen(PlayThroughOurs(module, ticks), false), Listen(PlayThroughAdPlug(module, ticks), true));
    std::string report;
    for (size_t i = 0; i < found.size() && i < 40; i++)
        report += found[i] + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " differences, the first:\n" << report;
}

TEST(AdPlugOracle, SongSoundsTheSame)
{
    ExpectSameSound(std::vector<uint8_t>(SongModule, SongModule + SongModuleSize), 1900);
}

// Instruments for the fixtures: FM and additive, levels with key-scale bits and
// with bit 6 set, a detuned one.
void SetFixtureInstruments(TestModule& module)
{
    module.SetInstrument(0, {0x21, 0x01, 0x4A, 0x05, 0xF3, 0xF4, 0x35, 0x26, 0x0A, 0x01, 0x00, 0x00});
    module.SetInstrument(1, {0x02, 0x21, 0x90, 0x52, 0xE3, 0xD4, 0x45, 0x36, 0x07, 0x02, 0x01, 0x00});
    module.SetInstrument(2, {0x31, 0x32, 0x20, 0x10, 0xA5, 0xB6, 0x17, 0x28, 0x0C, 0x00, 0x03, 0x20});
    module.SetInstrument(9, {0x01, 0x11, 0x15, 0x6A, 0xF1, 0xF2, 0x13, 0x14, 0x03, 0x01, 0x01, 0x00});
}

struct OracleCase {
    const char* name;
    TestModule (*make)();
};

class AdPlugFixture : public ::testing::TestWithParam<OracleCase> {};

TEST_P(AdPlugFixture, SoundsTheSame)
{
    ExpectSameSound(GetParam().make().bytes, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, AdPlugFixture,
    ::testing::Values(
        // Notes over the whole range, the same pitch struck again, key offs.
        OracleCase{"NotesAndKeyOffs",
                   [] {
                       TestModule module;
                       SetFixtureInstruments(module);
                       for (int row = 0; row < 64; row++) {
                           int channel = row % 9;
                           module.SetCell(0, row, channel, static_cast<uint8_t>(2 + (row * 7) % 95));
                           module.SetCell(0, row, (channel + 4) % 9, row % 3 ? 0x30 : KeyOffNote);
                       }
                       return module;
                   }},
        // The order list: jumps forward and back, 80h + n of 49 and more, FFh,
        // and breaks on other channels than the notes, on row 0 and row 63.
        OracleCase{"OrderJumpsAndBreaks",
                   [] {
                       TestModule module(6, {0, 2, 0x84, 1, 3, 0x80 + 60, 1, 0xFF});
                       SetFixtureInstruments(module);
                       for (int pattern = 0; pattern < 4; pattern++) {
                           module.SetCell(pattern, 0, pattern, static_cast<uint8_t>(0x20 + pattern));
                           module.SetCell(pattern, 1, 8, static_cast<uint8_t>(0x40 + pattern));
                       }
                       module.SetCell(0, 3, 5, 0, 0x01);
                       module.SetCell(1, 0, 7, 0x33, 0x01);
                       module.SetCell(2, 63, 2, 0x35, 0x01);
                       module.SetCell(3, 10, 0, 0, 0x01);
                       return module;
                   }},
        // Speed changes, taking effect on their own row.
        OracleCase{"Speeds",
                   [] {
                       TestModule module;
                       SetFixtureInstruments(module);
                       const uint8_t speeds[] = {0xF0, 0xF5, 0xF2, 0xF1, 0xF3};
                       for (int row = 0; row < 64; row++)
                           module.SetCell(0, row, row % 9, static_cast<uint8_t>(0x30 + row % 12),
                                          row % 6 ? 0 : speeds[(row / 6) % 5]);
                       return module;
                   }},
        // Slides up and down, across the wrap of the low byte, and detune.
        OracleCase{"Slides",
                   [] {
                       TestModule module;
                       SetFixtureInstruments(module);
                       module.SetCell(0, 0, 0, 0x0C);
                       module.SetCell(0, 0, 2, 0x3A);
                       module.SetCell(0, 0, 3, 0x08);
                       for (int row = 1; row < 64; row++) {
                           module.SetCell(0, row, 0, 0, row < 20 ? 0x1F : 0x23);
                           module.SetCell(0, row, 2, 0, row % 2 ? 0x11 : 0x21);
                           module.SetCell(0, row, 3, 0, 0x2F);
                       }
                       return module;
                   }},
        // Level effects on FM and additive channels.
        OracleCase{"LevelEffects",
                   [] {
                       TestModule module;
                       SetFixtureInstruments(module);
                       module.SetCell(0, 0, 0, 0x30);
                       module.SetCell(0, 0, 1, 0x34);
                       module.SetCell(0, 0, 2, 0x37);
                       const uint8_t effects[] = {0xC0, 0xC5, 0xCF, 0xA3, 0xB7, 0xA0, 0xBF, 0xC2};
                       for (int row = 1; row < 64; row++)
                           module.SetCell(0, row, row % 3, 0, effects[row % 8]);
                       return module;
                   }},
        // Instrument changes, also under a held note (difference 4).
        OracleCase{"InstrumentChanges",
                   [] {
                       TestModule module;
                       SetFixtureInstruments(module);
                       for (int row = 0; row < 64; row += 4) {
                           module.SetCell(0, row, 0, 0x30 + row / 4);
                           module.SetCell(0, row + 2, 0, InstrumentChange, row % 8 ? 0x09 : 0x02);
                           module.SetCell(0, row + 1, 5, InstrumentChange, static_cast<uint8_t>(row / 4 % 3));
                           module.SetCell(0, row + 3, 5, 0x40);
                       }
                       return module;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
