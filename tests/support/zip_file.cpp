// A zip's central directory, its local headers and their stored or deflated data
// (PKWARE's APPNOTE: end record 06054b50h, central entries 02014b50h, local 04034b50h).
#include "tests/support/zip_file.h"
#include <zlib.h>
#include "tests/support/files.h"

// Fields are read little-endian: bytes 34 12 give 0x1234.
static uint32_t Read16(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

static uint32_t Read32(const std::string& bytes, size_t at) { return Read16(bytes, at) | Read16(bytes, at + 2) << 16; }

static bool Inflate(const std::string& packed, size_t size, std::string& out)
{
    out.assign(size, '\0');
    z_stream stream = {};
    // Negative window bits select raw deflate without a zlib header, which is how zip stores its
    // data.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    // A single Z_FINISH call into a buffer sized in advance succeeds only if the stream ends and
    // exactly `size` bytes come out.
    int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.total_out == size;
}

bool ReadZip(const std::string& path, std::vector<ZipEntry>& entries, std::string& problem)
{
    entries.clear();
    std::string zip = ReadFile(path);
    // The end record is the last 22 bytes, unless a comment follows it.
    size_t end = zip.size() >= 22 ? zip.size() - 22 : std::string::npos;
    // The scan moves backward one byte at a time past any trailing comment to the signature;
    // reaching offset 0 without a match gives npos.
    while (end != std::string::npos && Read32(zip, end) != 0x06054b50)
        end = end == 0 ? std::string::npos : end - 1;
    if (end == std::string::npos) {
        problem = path + " has no zip end record";
        return false;
    }
    // The end record holds the total entry count at offset 10 and the directory's offset at 16.
    size_t count = Read16(zip, end + 10), at = Read32(zip, end + 16);
    for (size_t i = 0; i < count; i++) {
        // Each central entry has 46 fixed bytes before its name.
        if (at + 46 > zip.size() || Read32(zip, at) != 0x02014b50) {
            problem = "central entry " + std::to_string(i) + " is not where the directory says";
            return false;
        }
        ZipEntry entry;
        uint32_t method = Read16(zip, at + 10), crc = Read32(zip, at + 16);
        size_t packedSize = Read32(zip, at + 20), size = Read32(zip, at + 24);
        size_t nameLength = Read16(zip, at + 28), extraLength = Read16(zip, at + 30), commentLength = Read16(zip, at + 32);
        size_t local = Read32(zip, at + 42);
        entry.dosTime = Read16(zip, at + 12);
        entry.dosDate = Read16(zip, at + 14);
        entry.name = zip.substr(at + 46, nameLength);
        // Moves to the next central entry, past this one's name, extra field and comment.
        at += 46 + nameLength + extraLength + commentLength;
        if (local + 30 > zip.size() || Read32(zip, local) != 0x04034b50 ||
            zip.compare(local + 30, Read16(zip, local + 26), entry.name) != 0) {
            problem = entry.name + ": its local header is missing or names another file";
            return false;
        }
        // The data follows the local header's own name and extra lengths, which can differ from
        // the central ones.
        size_t data = local + 30 + Read16(zip, local + 26) + Read16(zip, local + 28);
        // std::min keeps substr from throwing when `data` lies past the end; the size check below
        // then rejects the short result.
        std::string packed = zip.substr(std::min(data, zip.size()), packedSize);
        if (packed.size() != packedSize || (method != 0 && method != 8) ||
            (method == 8 && !Inflate(packed, size, entry.bytes))) {
            problem = entry.name + ": its data is cut short, damaged or packed by method " + std::to_string(method);
            return false;
        }
        if (method == 0)
            entry.bytes = packed;
        // A CRC mismatch is only recorded in `crcMatches`; the entry is kept either way.
        entry.crcMatches = crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                 static_cast<uInt>(entry.bytes.size())) == crc;
        entries.push_back(entry);
    }
    return true;
}
