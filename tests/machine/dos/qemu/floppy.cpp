// Making the test loader's floppy image and setting what it runs.
#include "tests/machine/dos/qemu/floppy.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

// Replaces `bytes` with the whole file's contents. The result is false when the stream has failed,
// as it does for a file that cannot be opened; the caller then reports the file as unreadable.
static bool ReadBytes(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

// Writes lowest byte first: 0x00000120 at `at` gives 20 01 00 00. The caller keeps `at + 3` inside
// the vector.
static void PutLittle32(std::vector<char>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// An 8.3 name in upper case, or "" when the file's name is not one.
static std::string DosName(const std::string& path)
{
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    size_t dot = name.find('.');
    // Accepts exactly one dot, with 1 to 8 characters before it and at most 3 after it.
    // "intro.com" becomes "INTRO.COM"; "README" or "a.b.c" give "". At most 12 characters, so it
    // always fits the 16-byte name field.
    bool fits = dot != std::string::npos && dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3 &&
                name.find('.', dot + 1) == std::string::npos;
    return fits ? name : "";
}

bool MakeFloppy(const std::string& image, const std::string& loader, const std::vector<std::string>& files,
                std::string& error)
{
    // 2880 sectors of 512 bytes, all zero, so unused directory entries and the tails of names stay
    // zero.
    std::vector<char> disk(FloppySectors * 512, 0);
    std::vector<char> bytes;
    // The loader must end before the run sector at 30, so it can be at most 15,360 bytes.
    if (!ReadBytes(loader, bytes) || bytes.empty() || bytes.size() > RunLba * 512) {
        error = "the loader " + loader + " cannot be read or is larger than " + std::to_string(RunLba) + " sectors";
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), disk.begin());
    // 16 entries of 32 bytes fill exactly the one directory sector.
    if (files.size() > static_cast<size_t>(DirectoryEntries)) {
        error = "more than " + std::to_string(DirectoryEntries) + " files";
        return false;
    }
    int lba = FirstFileLba;
    for (size_t i = 0; i < files.size(); i++) {
        std::string name = DosName(files[i]);
        if (name.empty() || !ReadBytes(files[i], bytes)) {
            error = files[i] + " cannot be read or has no 8.3 name";
            return false;
        }
        // Rounds up: 1000 bytes take 2 sectors. An empty file takes 0 and shares its first sector
        // with the next file.
        int sectors = static_cast<int>((bytes.size() + 511) / 512);
        if (lba + sectors > FloppySectors) {
            error = "the files do not fit on a 1.44 MB floppy";
            return false;
        }
        // Entry i lies at byte 32 * i of sector 31: the name at 0, the first sector at 16, the
        // size in bytes at 20.
        size_t entry = DirectoryLba * 512 + 32 * i;
        std::copy(name.begin(), name.end(), disk.begin() + entry);
        PutLittle32(disk, entry + 16, static_cast<uint32_t>(lba));
        PutLittle32(disk, entry + 20, static_cast<uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), disk.begin() + lba * 512);
        lba += sectors;
    }
    std::ofstream out(image, std::ios::binary);
    out.write(disk.data(), disk.size());
    if (!out) {
        error = image + " cannot be written";
        return false;
    }
    out.close();
    // The image is closed first, so the run sector is written over the finished file.
    return WriteRunSector(image, "INTRO.COM", false, 0);
}

// Byte 0 is the seed flag, bytes 4 to 7 the seed and 8 on the command. The sector is zeroed, and 8
// + 127 < 512, so the command always ends in a zero byte.
bool WriteRunSector(const std::string& image, const std::string& command, bool seedGiven, uint32_t seed)
{
    if (command.size() > static_cast<size_t>(MaxCommandLength))
        return false;
    std::vector<char> sector(512, 0);
    sector[0] = seedGiven ? 1 : 0;
    PutLittle32(sector, 4, seed);
    std::copy(command.begin(), command.end(), sector.begin() + 8);
    // in|out opens without truncating, so the rest of the image stays. A missing image fails the
    // open, and then the write, giving false.
    std::fstream file(image, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(RunLba * 512);
    file.write(sector.data(), sector.size());
    return static_cast<bool>(file);
}
