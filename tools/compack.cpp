// compack: packs a flat .COM image behind the depacker stub (machine/dos/depack.S),
// and unpacks such a file again, with the same decoder the stub runs.
//
// usage: compack pack STUB.BIN IMAGE.RAW OUT.COM
//        compack unpack PACKED.COM OUT.RAW
//
// The stub starts with a short jump over three words: the file's end, the image's
// end and the start of the packed data, as offsets in the segment (the file
// loads at 100h). The packed data is LZSS: a flag byte, then for each of its 8
// bits, lowest first, a literal byte (1) or a match word (0) holding distance-1
// in bits 0-11 and N in bits 12-15: N > 0 is N+2 bytes, N = 0 takes one more
// byte L and is L+18 bytes. pack checks its output by unpacking it.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static const int LoadOffset = 0x100;
static const int HeaderSize = 8;
static const int WindowSize = 4096;
static const int MinMatch = 3;
static const int MaxShortMatch = 17;
static const int MaxMatch = 255 + 18;
// DOS loads a .COM below the stack it puts at FFFEh; the image also ends below it.
static const int MaxEnd = 0xFF00;
static const int HashBits = 13;

static bool ReadBytes(const char* path, Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

static bool WriteBytes(const char* path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

static int ReadWord(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

static void PutWord(Bytes& bytes, size_t at, int word)
{
    bytes[at] = static_cast<uint8_t>(word);
    bytes[at + 1] = static_cast<uint8_t>(word >> 8);
}

static int HashAt(const Bytes& image, size_t at)
{
    uint32_t key = image[at] | image[at + 1] << 8 | image[at + 2] << 16;
    return static_cast<int>((key * 2654435761u) >> (32 - HashBits));
}

// The longest earlier match for the bytes at `at`, through the chain of places
// with the same three-byte hash; the nearest wins among equals.
static int FindMatch(const Bytes& image, size_t at, const std::vector<int>& previous, int head, int& distance)
{
    size_t limit = image.size() - at < static_cast<size_t>(MaxMatch) ? image.size() - at : MaxMatch;
    int best = 0;
    for (int candidate = head; candidate >= 0 && at - candidate <= static_cast<size_t>(WindowSize);
         candidate = previous[candidate]) {
        size_t length = 0;
        while (length < limit && image[candidate + length] == image[at + length])
            length++;
        if (static_cast<int>(length) > best) {
            best = static_cast<int>(length);
            distance = static_cast<int>(at - candidate);
            if (length == limit)
                break;
        }
    }
    return best;
}

static Bytes Pack(const Bytes& image)
{
    Bytes packed;
    std::vector<int> head(1 << HashBits, -1), previous(image.size(), -1);
    size_t flagAt = 0;
    int flagBits = 8;
    size_t at = 0;
    auto remember = [&](size_t place) {
        if (place + MinMatch <= image.size()) {
            int hash = HashAt(image, place);
            previous[place] = head[hash];
            head[hash] = static_cast<int>(place);
        }
    };
    while (at < image.size()) {
        if (flagBits == 8) {
            flagAt = packed.size();
            packed.push_back(0);
            flagBits = 0;
        }
        int length = 0, distance = 0;
        if (at + MinMatch <= image.size())
            length = FindMatch(image, at, previous, head[HashAt(image, at)], distance);
        if (length < MinMatch) {
            packed[flagAt] |= static_cast<uint8_t>(1 << flagBits);
            packed.push_back(image[at]);
            length = 1;
        } else {
            int lengthCode = length <= MaxShortMatch ? length - 2 : 0;
            int word = lengthCode << 12 | (distance - 1);
            packed.push_back(static_cast<uint8_t>(word));
            packed.push_back(static_cast<uint8_t>(word >> 8));
            if (lengthCode == 0)
                packed.push_back(static_cast<uint8_t>(length - 18));
        }
        flagBits++;
        for (int i = 0; i < length; i++)
            remember(at + i);
        at += length;
    }
    return packed;
}

// The stub's loop in C++, with every read and copy checked: "" or what is wrong.
static std::string Unpack(const Bytes& packed, size_t at, size_t imageSize, Bytes& image)
{
    image.clear();
    int flags = 0, flagBits = 0;
    while (image.size() < imageSize) {
        if (flagBits == 0) {
            if (at >= packed.size())
                return "the packed data ends early";
            flags = packed[at++];
            flagBits = 8;
        }
        flagBits--;
        bool literal = flags & 1;
        flags >>= 1;
        if (literal) {
            if (at >= packed.size())
                return "the packed data ends early";
            image.push_back(packed[at++]);
            continue;
        }
        if (at + 2 > packed.size())
            return "the packed data ends early";
        int word = ReadWord(packed, at);
        at += 2;
        size_t distance = (word & 0x0FFF) + 1;
        size_t length = (word >> 12) + 2;
        if (length == 2) {
            if (at >= packed.size())
                return "the packed data ends early";
            length = packed[at++] + 18;
        }
        if (distance > image.size())
            return "a match reaches back before the image's start";
        if (image.size() + length > imageSize)
            return "a match runs past the image's end";
        for (size_t i = 0; i < length; i++)
            image.push_back(image[image.size() - distance]);
    }
    return "";
}

// The image in a packed file: "" or what is wrong with the file.
static std::string UnpackFile(const Bytes& file, Bytes& image)
{
    if (file.size() < HeaderSize || file[0] != 0xEB || file[1] != HeaderSize - 2)
        return "not a packed .COM (no depacker header)";
    int fileEnd = ReadWord(file, 2), rawEnd = ReadWord(file, 4), dataStart = ReadWord(file, 6);
    if (fileEnd != LoadOffset + static_cast<int>(file.size()) || rawEnd < LoadOffset || dataStart < LoadOffset + HeaderSize ||
        dataStart > fileEnd)
        return "the depacker header does not match the file";
    return Unpack(file, dataStart - LoadOffset, rawEnd - LoadOffset, image);
}

static int PackCommand(const char* stubPath, const char* imagePath, const char* outPath)
{
    Bytes stub, image;
    if (!ReadBytes(stubPath, stub) || !ReadBytes(imagePath, image)) {
        fprintf(stderr, "compack: cannot read %s or %s\n", stubPath, imagePath);
        return 1;
    }
    if (stub.size() < HeaderSize || stub[0] != 0xEB || stub[1] != HeaderSize - 2 ||
        ReadWord(stub, 6) < LoadOffset + HeaderSize || ReadWord(stub, 6) > LoadOffset + static_cast<int>(stub.size())) {
        fprintf(stderr, "compack: %s is not a depacker stub (a short jump over three words, the data's start inside it)\n",
                stubPath);
        return 1;
    }
    // The linker may pad the stub's end; the packed data goes where the stub expects it.
    Bytes file(stub.begin(), stub.begin() + (ReadWord(stub, 6) - LoadOffset));
    Bytes packed = Pack(image);
    file.insert(file.end(), packed.begin(), packed.end());
    size_t fileEnd = LoadOffset + file.size(), rawEnd = LoadOffset + image.size();
    if (fileEnd > MaxEnd || rawEnd > MaxEnd) {
        fprintf(stderr, "compack: %s does not fit a .COM's segment (%zu bytes packed, %zu unpacked)\n", imagePath,
                file.size(), image.size());
        return 1;
    }
    PutWord(file, 2, static_cast<int>(fileEnd));
    PutWord(file, 4, static_cast<int>(rawEnd));
    Bytes check;
    std::string problem = UnpackFile(file, check);
    if (!problem.empty() || check != image) {
        fprintf(stderr, "compack: the packed %s does not unpack to the same bytes: %s\n", imagePath,
                problem.empty() ? "they differ" : problem.c_str());
        return 1;
    }
    if (!WriteBytes(outPath, file)) {
        fprintf(stderr, "compack: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

static int UnpackCommand(const char* packedPath, const char* outPath)
{
    Bytes file, image;
    if (!ReadBytes(packedPath, file)) {
        fprintf(stderr, "compack: cannot read %s\n", packedPath);
        return 1;
    }
    std::string problem = UnpackFile(file, image);
    if (!problem.empty()) {
        fprintf(stderr, "compack: %s: %s\n", packedPath, problem.c_str());
        return 1;
    }
    if (!WriteBytes(outPath, image)) {
        fprintf(stderr, "compack: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 5 && strcmp(argv[1], "pack") == 0)
        return PackCommand(argv[2], argv[3], argv[4]);
    if (argc == 4 && strcmp(argv[1], "unpack") == 0)
        return UnpackCommand(argv[2], argv[3]);
    fprintf(stderr, "usage: compack pack STUB.BIN IMAGE.RAW OUT.COM\n       compack unpack PACKED.COM OUT.RAW\n");
    return 2;
}
