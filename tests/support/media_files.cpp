/*
 * Reads PNGs into RGB buffers with libpng's simplified API, and inspects videos by running ffprobe
 * and ffmpeg. ProbeStreams turns ffprobe's key=value lines into one map per stream, which StreamOf
 * and Fraction read. DecodeFrame writes one frame as a PNG beside the video and loads it through
 * ReadPng.
 */
#include "tests/support/media_files.h"
#include <png.h>
#include <stdlib.h>
#include <sstream>
#include "tests/support/commands.h"

bool ReadPng(const std::string& path, RgbImage& image)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // The palette flag is recorded before the format is overwritten, so palette files are still
    // expanded to RGB.
    image.indexed = png.format & PNG_FORMAT_FLAG_COLORMAP;
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE uses the RGB format just set, giving width × height × 3 bytes.
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

std::vector<StreamFields> ProbeStreams(const std::string& path)
{
    std::string output;
    RunCapturing("ffprobe -v error -show_streams '" + path + "'", output);
    std::vector<StreamFields> streams;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines before the first [STREAM] are dropped because no map exists yet, and [/STREAM] has
        // no '=' so it is ignored.
        if (line == "[STREAM]")
            streams.emplace_back();
        size_t equals = line.find('=');
        if (!streams.empty() && equals != std::string::npos)
            streams.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return streams;
}

StreamFields StreamOf(const std::vector<StreamFields>& streams, const std::string& type)
{
    for (const StreamFields& stream : streams)
        if (stream.count("codec_type") && stream.at("codec_type") == type)
            return stream;
    return {};
}

double Fraction(const std::string& text)
{
    size_t slash = text.find('/');
    double top = atof(text.substr(0, slash).c_str());
    // For example, "125875/1796" gives about 70.08, "25" gives 25, and "0/0" gives 0.
    double bottom = slash == std::string::npos ? 1 : atof(text.substr(slash + 1).c_str());
    return bottom != 0 ? top / bottom : 0;
}

bool DecodeFrame(const std::string& path, int index, RgbImage& frame)
{
    std::string picture = path + ".frame" + std::to_string(index) + ".png";
    // The comma in eq(n,index) is escaped for ffmpeg's filter syntax; frames count from 0.
    std::string command = "ffmpeg -v error -y -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(index) +
                          ")' -frames:v 1 '" + picture + "'";
    return RunCommand(command) == 0 && ReadPng(picture, frame);
}

int VioletPixels(const RgbImage& image, int right)
{
    int violet = 0;
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < right && x < image.width; x++) {
            const uint8_t* p = image.At(x, y);
            // A pixel counts as violet when blue exceeds green by more than 40 and red exceeds
            // green: (120,30,200) counts, while (30,30,200) does not.
            violet += p[2] > p[1] + 40 && p[0] > p[1];
        }
    return violet;
}
