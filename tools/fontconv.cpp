// fontconv - builds the virtual PC's code-page-437 fonts (8x8 and 8x16) from
// Linux console fonts in PSF format, found through their Unicode tables.
// Usage: fontconv OUT.cpp FONTS8... -- FONTS16...
#include <stdio.h>
#include <string.h>
#include <zlib.h>
#include <map>
#include <string>
#include <vector>

// The Unicode character that each code-page-437 code shows, with a second choice
// where console fonts often use a neighbour of the character.
static const unsigned Cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// Find tries the second choice only after no font has the first, so a font that maps 25BAh is
// always preferred over an earlier one that only maps 25B6h.
static const std::map<unsigned, unsigned> Neighbours = {
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x2219, 0x00B7}, {0x00A0, 0x0020}, {0x00B5, 0x03BC},
};

// One loaded console font: glyphs holds count x height bytes, one byte per 8-pixel row, with glyph
// g's rows starting at g x height; index maps each Unicode character the font lists to its glyph
// number.
struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;
    // Filled with emplace, so when a character is listed twice the first glyph that names it is
    // kept.
    std::map<unsigned, int> index; // Unicode -> glyph
};

static bool Load(const char* path, Font& font)
{
    // gzopen reads gzip-compressed and uncompressed files alike, so packed and plain console fonts
    // both load.
    gzFile file = gzopen(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    gzclose(file);
    size_t count, size, start;
    // Format with a 4-byte header: bit 0 of byte 2 selects 512 glyphs instead of 256, and byte 3
    // is the height, which is also the byte count per glyph.
    if (data.size() > 4 && data[0] == 0x36 && data[1] == 0x04) {
        count = data[2] & 1 ? 512 : 256;
        font.height = data[3];
        size = font.height;
        start = 4;
        // The Unicode table follows the bitmaps as 16-bit little-endian entries; FFFFh closes the
        // current glyph's list and moves to the next glyph, FFFEh itself is passed over, and every
        // other entry maps to the current glyph.
        size_t table = start + count * size;
        for (size_t glyph = 0, at = table; glyph < count && at + 1 < data.size(); at += 2) {
            unsigned value = data[at] | data[at + 1] << 8;
            if (value == 0xFFFF)
                glyph++;
            else if (value != 0xFFFE)
                font.index.emplace(value, static_cast<int>(glyph));
        }
    } else if (data.size() > 32 && memcmp(data.data(), "\x72\xb5\x4a\x86", 4) == 0) {
        // word(i) is the i-th 32-bit little-endian field of the 32-byte header: 2 is the bitmap
        // offset, 4 the glyph count, 5 the bytes per glyph, 6 the height.
        auto word = [&](int i) { return data[i * 4] | data[i * 4 + 1] << 8 | data[i * 4 + 2] << 16 | data[i * 4 + 3] << 24; };
        start = word(2);
        count = word(4);
        size = word(5);
        font.height = word(6);
        // Field 7 is the width; only 8-pixel-wide fonts fit the one-byte-per-row layout used here.
        if (word(7) != 8)
            return false;
        size_t glyph = 0;
        // This table is UTF-8: FFh ends a glyph's list, FEh is passed over.
        for (size_t at = start + count * size; glyph < count && at < data.size();) {
            uint8_t byte = data[at];
            if (byte == 0xFF) {
                glyph++;
                at++;
            } else if (byte == 0xFE) {
                at++;
            } else {
                // The lead byte gives the sequence length; for E2h 98h BAh the length is 3, the
                // lead keeps E2h & 0Fh = 2, and two 6-bit steps give 263Ah, the character of code
                // 01h.
                int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
                unsigned value = length == 1 ? byte : byte & (0x7F >> length);
                for (int i = 1; i < length; i++)
                    value = value << 6 | (data[at + i] & 0x3F);
                font.index.emplace(value, static_cast<int>(glyph));
                at += length;
            }
        }
    } else {
        return false;
    }
    // Keeps only the bitmaps, dropping the header and the Unicode table.
    font.glyphs.assign(data.begin() + start, data.begin() + start + count * size);
    return true;
}

// The glyph of `code` from the first font that has it; false if none has.
static bool Find(const std::vector<Font>& fonts, int code, int height, uint8_t* out)
{
    // With no neighbour both entries are the same character, so it is simply searched twice.
    unsigned wanted[2] = {Cp437[code], Neighbours.count(Cp437[code]) ? Neighbours.at(Cp437[code]) : Cp437[code]};
    for (unsigned character : wanted)
        for (const Font& font : fonts) {
            auto found = font.index.find(character);
            // Fonts of the other height are skipped, so an 8-line font never answers a 16-line
            // request.
            if (font.height == height && found != font.index.end()) {
                memcpy(out, &font.glyphs[found->second * height], height);
                return true;
            }
        }
    // Code 0 stands for no character, so when no font maps it a blank glyph is written; any other
    // code that no font has is a failure.
    return code == 0 && (memset(out, 0, height), true);
}

static void Emit(FILE* out, const char* name, const std::vector<uint8_t>& bytes)
{
    // The extern declaration comes first because a namespace-scope const array would otherwise
    // have internal linkage in C++ and be invisible to other files.
    fprintf(out, "extern const uint8_t %s[%zu];\nconst uint8_t %s[%zu] = {", name, bytes.size(), name, bytes.size());
    for (size_t i = 0; i < bytes.size(); i++)
        fprintf(out, "%s0x%02x,", i % 16 ? "" : "\n    ", bytes[i]);
    fprintf(out, "\n};\n");
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: fontconv OUT.cpp FONTS8... -- FONTS16...\n");
        return 2;
    }
    // Fonts of both heights go into one list and Find sorts them by height, so "--" only separates
    // the command line; among fonts of one height the earlier file wins.
    std::vector<Font> fonts;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0)
            continue;
        Font font;
        if (!Load(argv[i], font)) {
            fprintf(stderr, "fontconv: cannot read the console font %s\n", argv[i]);
            return 1;
        }
        fonts.push_back(std::move(font));
    }
    std::vector<uint8_t> small(256 * 8), large(256 * 16);
    for (int code = 0; code < 256; code++) {
        // The fold ORs rows 2r and 2r+1, so rows 18h and 3Ch of the 8x16 glyph become row 3Ch of
        // the 8x8 one.
        if (!Find(fonts, code, 16, &large[code * 16])) {
            fprintf(stderr, "fontconv: no 8x16 glyph for code %02Xh\n", code);
            return 1;
        }
        // Where no 8x8 font has the character, fold the 8x16 glyph's row pairs.
        if (!Find(fonts, code, 8, &small[code * 8]))
            for (int row = 0; row < 8; row++)
                small[code * 8 + row] = large[code * 16 + row * 2] | large[code * 16 + row * 2 + 1];
    }
    // The output is opened only after every glyph is found, so a missing glyph leaves no file
    // behind.
    FILE* out = fopen(argv[1], "w");
    if (!out) {
        fprintf(stderr, "fontconv: cannot write %s\n", argv[1]);
        return 1;
    }
    // stdint.h is included so the generated file can use uint8_t.
    fprintf(out, "// Generated by tools/fontconv from the console fonts of console-setup.\n#include <stdint.h>\n");
    Emit(out, "Font8x8", small);
    Emit(out, "Font8x16", large);
    // fclose flushes the buffered text, so a write that failed late still ends with code 1.
    return fclose(out) == 0 ? 0 : 1;
}
