// Screenshots as PNG files (libpng) and text-screen dumps.
#include "native/files/screenshot.h"
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <unistd.h>
#include <vector>
#include "machine/vpc/vpc.h"
#include "native/files/inspected.h"
#include "native/files/output_file.h"

// libpng prints its errors itself unless told otherwise; a failed file is reported
// once, in the program's own words, by whoever asked for it.
static void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped silently, so the only report of a failed file is the caller's `problem`
// sentence.
static void PngWarning(png_structp, png_const_charp) {}

// Writes the PNG, left under its temporary name until the caller publishes it.
static bool WritePng(OutputFile& output, const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rows, bool indexed, std::string& problem)
{
    int error = 0;
    if (!OpenOutputFile(output, path, error)) {
        problem = FileProblem(path, error);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png_create_info_struct(png);
    // PngError jumps back here through png_longjmp after any libpng failure. NoteWriteError keeps
    // the errno of the write that failed, and the result is then whatever FinishOutputFile makes
    // of the file and that noted error.
    if (setjmp(png_jmpbuf(png))) {
        NoteWriteError(output); // the write that failed set errno
        png_destroy_write_struct(&png, &info);
        return FinishOutputFile(output, problem);
    }
    png_init_io(png, output.file);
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
    // Bytes per row: one palette index per pixel when indexed, three RGB bytes otherwise. A
    // 320-wide indexed picture gives 320; a 640-wide RGB one gives 1920.
    int stride = indexed ? width : width * 3;
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(&rows[y * stride]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return FinishOutputFile(output, problem);
}

// Writes the text screen, left under its temporary name until the caller publishes it.
static bool WriteTextDump(OutputFile& output, const std::string& path, std::string& problem)
{
    int error = 0;
    if (!OpenOutputFile(output, path, error)) {
        problem = FileProblem(path, error);
        return false;
    }
    for (int row = 0; row < TextRows; row++)
        for (int column = 0; column < TextColumns; column++) {
            uint16_t cell = VpcTextCell(column, row);
            // Each cell is written low byte first, then high byte. The cell 0x0741 prints "4107".
            // The last of the TextColumns cells ends its line with a newline instead of a space.
            fprintf(output.file, "%02x%02x%c", cell & 0xFF, cell >> 8, column == TextColumns - 1 ? '\n' : ' ');
        }
    // The cursor's column and row are printed 1-based.
    fprintf(output.file, "cursor %d %d\n", VpcCursorColumn() + 1, VpcCursorRow() + 1);
    return FinishOutputFile(output, problem);
}

bool SaveTextDump(const std::string& path, std::string& problem)
{
    OutputFile dump;
    // The dump is published only when writing and finishing both succeeded. On failure, `problem`
    // holds the sentence from whichever step failed.
    return WriteTextDump(dump, path, problem) && PublishOutputFile(dump, problem);
}

std::string ShotTextPath(const std::string& path)
{
    std::string dump = path;
    // ".png" is cut only when something comes before it. "x.png" gives "x.txt", "shot" gives
    // "shot.txt", and ".png" alone gives ".png.txt".
    if (dump.size() > 4 && dump.compare(dump.size() - 4, 4, ".png") == 0)
        dump.resize(dump.size() - 4);
    return dump + ".txt";
}

bool SaveScreenshot(const std::string& path, std::string& problem, bool inspected)
{
    OutputFile picture;
    // Mode 13h, uninspected, is the only case written as an indexed PNG: the 320x200 frame buffer,
    // one byte per pixel, with the DAC as palette.
    if (VpcVideoMode() == GraphicsMode && !inspected) {
        const uint8_t* frame = VpcFrameBuffer();
        return WritePng(picture, path, 320, 200, std::vector<uint8_t>(frame, frame + 320 * 200), true, problem) &&
               PublishOutputFile(picture, problem);
    }
    // Static, and sized for the largest picture RenderFileScreen can make.
    static uint32_t pixels[InspectedWidth * InspectedHeight];
    int width, height;
    RenderFileScreen(pixels, width, height, inspected);
    std::vector<uint8_t> rows(width * height * 3);
    for (int i = 0; i < width * height; i++) {
        // Each 0xRRGGBB pixel becomes three bytes. For example, 0x12AB34 gives 0x12, 0xAB, 0x34.
        rows[i * 3] = pixels[i] >> 16;
        rows[i * 3 + 1] = pixels[i] >> 8 & 0xFF;
        rows[i * 3 + 2] = pixels[i] & 0xFF;
    }
    // An inspected graphics-mode shot is an RGB PNG with no cell dump.
    if (VpcVideoMode() == GraphicsMode)
        return WritePng(picture, path, width, height, rows, false, problem) && PublishOutputFile(picture, problem);
    // The picture and its cells are put in place together, or neither is.
    OutputFile cells;
    if (!WritePng(picture, path, width, height, rows, false, problem))
        return false;
    if (!WriteTextDump(cells, ShotTextPath(path), problem)) {
        AbandonOutputFile(picture);
        return false;
    }
    // The cells are put in place before the picture. If the picture then cannot be published, the
    // unlink below takes the dump away again, so neither file stays.
    if (!PublishOutputFile(cells, problem)) {
        AbandonOutputFile(picture);
        return false;
    }
    if (PublishOutputFile(picture, problem))
        return true;
    // The dump's rename replaced `target`, the final name with its link followed, so that is what
    // is removed.
    unlink(cells.target.c_str());
    return false;
}
