// Screenshots as PNG files (libpng) and text-screen dumps.
#include "native/files/screenshot.h"
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include "native/files/file_problem.h"
#include <vector>
#include "machine/vpc/vpc.h"

// libpng prints its errors itself unless told otherwise; a failed file is reported
// once, in the program's own words, by whoever asked for it.
static void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void PngWarning(png_structp, png_const_charp) {}

// A file that could not be written to its end is removed: whole or absent.
static bool Failed(const std::string& path, int error, std::string& problem)
{
    RemovePlainFile(path);
    problem = FileProblem(path, error);
    return false;
}

// Closes a file written to: whole, or taken away.
static bool Closed(FILE* file, const std::string& path, std::string& problem)
{
    if (CloseWrittenFile(file, path, 0, problem))
        return true;
    RemovePlainFile(path);
    return false;
}

static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rows, bool indexed,
                     std::string& problem)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return Failed(path, errno, problem);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        int error = errno; // the write that failed set it
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return Failed(path, error, problem);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color palette[256];
        for (int i = 0; i < 256; i++) {
            DacColor color = VpcDac(static_cast<uint8_t>(i));
            palette[i] = {DacLevelTo8(color.red), DacLevelTo8(color.green), DacLevelTo8(color.blue)};
        }
        png_set_PLTE(png, info, palette, 256);
    }
    png_write_info(png, info);
    int stride = indexed ? width : width * 3;
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(&rows[y * stride]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return Closed(file, path, problem);
}

bool SaveTextDump(const std::string& path, std::string& problem)
{
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return Failed(path, errno, problem);
    for (int row = 0; row < TextRows; row++)
        for (int column = 0; column < TextColumns; column++) {
            uint16_t cell = VpcTextCell(column, row);
            fprintf(file, "%02x%02x%c", cell & 0xFF, cell >> 8, column == TextColumns - 1 ? '\n' : ' ');
        }
    fprintf(file, "cursor %d %d\n", VpcCursorColumn() + 1, VpcCursorRow() + 1);
    return Closed(file, path, problem);
}

bool SaveScreenshot(const std::string& path, std::string& problem)
{
    if (VpcVideoMode() == GraphicsMode) {
        const uint8_t* frame = VpcFrameBuffer();
        return WritePng(path, 320, 200, std::vector<uint8_t>(frame, frame + 320 * 200), true, problem);
    }
    static uint32_t pixels[640 * 400];
    int width, height;
    VpcRenderScreen(pixels, width, height);
    std::vector<uint8_t> rows(width * height * 3);
    for (int i = 0; i < width * height; i++) {
        rows[i * 3] = pixels[i] >> 16;
        rows[i * 3 + 1] = pixels[i] >> 8 & 0xFF;
        rows[i * 3 + 2] = pixels[i] & 0xFF;
    }
    std::string dump = path;
    if (dump.size() > 4 && dump.compare(dump.size() - 4, 4, ".png") == 0)
        dump.resize(dump.size() - 4);
    return WritePng(path, width, height, rows, false, problem) && SaveTextDump(dump + ".txt", problem);
}
