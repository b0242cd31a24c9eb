// Test helpers for media files: PNGs as RGB, ffprobe's view of a file, and decoded
// video frames.
#pragma once
#include <stdint.h>
#include <map>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    bool indexed = false; // the file has a palette
    std::vector<uint8_t> pixels; // R, G, B, row-major
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};
bool ReadPng(const std::string& path, RgbImage& image);
// How many pixels left of column `right` are violet, as the logo of the graphics stage
// is (the text screen has none).
int VioletPixels(const RgbImage& image, int right);

// ffprobe's fields for each stream of a file, in order ("codec_type", "width", ...).
typedef std::map<std::string, std::string> StreamFields;
std::vector<StreamFields> ProbeStreams(const std::string& path);
// The first stream of that type ("video", "audio"), or an empty map.
StreamFields StreamOf(const std::vector<StreamFields>& streams, const std::string& type);
// A fraction such as "125875/1796" as a number.
double Fraction(const std::string& text);

// Frame `index` of a video, decoded to RGB at its own size.
bool DecodeFrame(const std::string& path, int index, RgbImage& frame);
