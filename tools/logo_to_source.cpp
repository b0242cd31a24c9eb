// Converts the logo picture (an indexed PNG of 183 x 85 pixels with a 256-colour
// palette) into the intro's LogoImage, LogoPalette and LogoPaletteRef.
// Usage: logo_to_source INPUT.png OUTPUT.cpp
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = 183;
const int Height = 85;
const int HighestLogoIndex = 88;

[[noreturn]] void Fail(const char* path, const char* reason)
{
    std::fprintf(stderr, "logo_to_source: %s: %s\n", path, reason);
    std::exit(1);
}

// Reads the picture's pixel indices and its palette as 6-bit red, green, blue.
void ReadLogo(const char* path, std::vector<uint8_t>& pixels, std::vector<uint8_t>& rgb)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        Fail(path, "cannot open the picture.");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        Fail(path, "not a readable PNG file.");
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
        Fail(path, "the picture must be an indexed (palette) PNG.");
    if (png_get_image_width(png, info) != Width || png_get_image_height(png, info) != Height)
        Fail(path, "the picture must be 183 x 85 pixels.");
    png_set_packing(png);  // fewer than 8 bits per pixel become one byte each
    png_colorp colors;
    int count = 0;
    png_get_PLTE(png, info, &colors, &count);
    // Entries the file leaves out are black. 8-bit levels go back to 6-bit DAC levels.
    rgb.assign(3 * 256, 0);
    for (int i = 0; i < count; ++i) {
        rgb[3 * i] = colors[i].red >> 2;
        rgb[3 * i + 1] = colors[i].green >> 2;
        rgb[3 * i + 2] = colors[i].blue >> 2;
    }
    pixels.assign(Width * Height, 0);
    for (int y = 0; y < Height; ++y)
        png_read_row(png, pixels.data() + y * Width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    for (uint8_t pixel : pixels)
        if (pixel > HighestLogoIndex)
            Fail(path, "the picture may use only palette indices 0 to 88.");
}

void WriteBytes(FILE* out, const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "%s%u,", i % 24 ? " " : "\n    ", bytes[i]);
    std::fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: logo_to_source INPUT.png OUTPUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> pixels, rgb;
    ReadLogo(argv[1], pixels, rgb);
    // The intro keeps its palettes as blue, green, red.
    std::vector<uint8_t> bgr(3 * 256);
    for (int i = 0; i < 256; ++i) {
        bgr[3 * i] = rgb[3 * i + 2];
        bgr[3 * i + 1] = rgb[3 * i + 1];
        bgr[3 * i + 2] = rgb[3 * i];
    }
    FILE* out = std::fopen(argv[2], "w");
    if (!out)
        Fail(argv[2], "cannot write the source file.");
    std::fprintf(out, "// Generated from the logo picture by logo_to_source; edit the picture, not this.\n");
    std::fprintf(out, "#include \"effects/logo.h\"\n\nconst uint8_t LogoImage[LogoStride * LogoHeight] = {");
    WriteBytes(out, pixels.data(), Width * Height);
    std::fprintf(out, "};\n\nuint8_t LogoPalette[PaletteBytes] = {");
    WriteBytes(out, bgr.data(), 768);
    std::fprintf(out, "};\n\nconst uint8_t LogoPaletteRef[PaletteBytes] = {");
    WriteBytes(out, bgr.data(), 768);
    std::fprintf(out, "};\n");
    if (std::fclose(out) != 0)
        Fail(argv[2], "cannot write the source file.");
    return 0;
}
