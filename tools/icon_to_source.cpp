// Converts the program's icon, as rendered to a square PNG, into WindowIconPixels:
// the window shows the same icon as the desktop without reading a file at run time.
// Usage: icon_to_source INPUT.png OUTPUT.cpp
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Size = 64;

[[noreturn]] void Fail(const char* path, const char* reason)
{
    std::fprintf(stderr, "icon_to_source: %s: %s\n", path, reason);
    std::exit(1);
}

// The picture as 8-bit red, green, blue and alpha, row by row.
std::vector<uint8_t> ReadIcon(const char* path)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        Fail(path, image.message);
    if (image.width != Size || image.height != Size)
        Fail(path, "the icon must be 64 x 64 pixels.");
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        Fail(path, image.message);
    return pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_to_source INPUT.png OUTPUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> pixels = ReadIcon(argv[1]);
    FILE* out = std::fopen(argv[2], "w");
    if (!out)
        Fail(argv[2], "cannot write the source.");
    std::fprintf(out, "// Generated from the program's icon by icon_to_source; edit the SVG, not this.\n");
    std::fprintf(out, "#include \"native/window/window.h\"\n\n");
    std::fprintf(out, "const uint8_t WindowIconPixels[WindowIconSize * WindowIconSize * 4] = {");
    for (size_t i = 0; i < pixels.size(); i++)
        std::fprintf(out, "%s%u,", i % 24 ? " " : "\n    ", pixels[i]);
    std::fprintf(out, "\n};\n");
    if (std::fclose(out) != 0)
        Fail(argv[2], "cannot write the source.");
    return 0;
}
