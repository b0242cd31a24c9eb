// Video files of a headless run: the screen at the start of every retrace, scaled
// to 4:3, and the OPL2's sound, piped to the ffmpeg program, which encodes them.
#pragma once
#include <stdint.h>
#include <string>

const int DefaultVideoWidth = 1280;
const int DefaultVideoHeight = 960;

// ffmpeg's path from PATH, or "" when it is not installed.
std::string FindFfmpeg();
// Whether `path` ends in a container the export writes: .mp4 (H.264 and AAC) or
// .webm (VP9 and Opus).
bool VideoContainerKnown(const std::string& path);

// Starts ffmpeg writing `path` with the picture at width x height; false with a
// sentence in `error`. With `inspected`, each frame is the screen beside the
// inspector's panel (inspected.h), half as wide again.
bool VideoOpen(const std::string& ffmpeg, const std::string& path, int width, int height, bool inspected,
               std::string& error);
// The screen as shown now becomes the next frame (at the start of every retrace,
// from retrace 0 on, so that frame n lies at n / 70.086 s, in step with the sound).
void VideoAddFrame();
// Interleaved stereo 16-bit frames at the OPL2's rate, in step with the pictures.
void VideoAddAudio(const int16_t* frames, int count);
// Ends both streams, waits for ffmpeg and says what it wrote; false with a sentence
// in `error` when the file is not complete.
bool VideoClose(std::string& error);

// Nearest-neighbour scaling of a 0xRRGGBB picture to packed RGB bytes.
void ScalePicture(const uint32_t* pixels, int width, int height, uint8_t* rgb, int outWidth, int outHeight);
