// --video: short headless recordings read back with ffprobe and ffmpeg, the scaler
// on its own, and the ways a recording can fail.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "native/files/video_export.h"
#include "machine/vpc/vpc.h"
#include "session/session.h"
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"

namespace {

// A --shot time that falls exactly on frame n's retrace.
std::string FrameTime(int64_t frame)
{
    char text[32];
    snprintf(text, sizeof text, "%.9f", VgaFrameStart(frame) / 1e9);
    return text;
}

// The virtual time of the run's last event, from its trace.
Nanoseconds EndOfRun(const std::string& tracePath)
{
    std::string trace = ReadFile(tracePath);
    size_t last = trace.rfind('\n', trace.size() - 2);
    return atoll(trace.c_str() + (last == std::string::npos ? 0 : last + 1)) * 1000;
}

// Pixels whose colour is off by more than `tolerance` in some channel, comparing each
// pixel of a 320x200 shot with the middle of its block in a 4:3 video frame.
int DifferingPixels(const RgbImage& shot, const RgbImage& frame, int tolerance = 40)
{
    int differing = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            const uint8_t* expected = shot.At(x, y);
            const uint8_t* got = frame.At((2 * x + 1) * frame.width / (2 * shot.width),
                                          (2 * y + 1) * frame.height / (2 * shot.height));
            for (int c = 0; c < 3; c++)
                if (abs(expected[c] - got[c]) > tolerance) {
                    differing++;
                    break;
                }
        }
    return differing;
}

struct Recording {
    const char* file;
    const char* sizeOption; // "" for the default size
    int width, height;
    const char* videoCodec;
    const char* audioCodec;
};

class VideoRecordingTest : public ::testing::TestWithParam<Recording> {};

} // namespace

// A run to the end with the key at 2 s (about 12 s of intro): every retrace is one
// frame at the VGA's rate, the sound lasts as long as the run, and a decoded frame is
// the picture of its own retrace, not of its neighbours.
TEST_P(VideoRecordingTest, HoldsEveryRetraceAndTheSoundOfTheRun)
{
    if (!ToolFound("ffmpeg") || !ToolFound("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const Recording& recording = GetParam();
    std::string dir = ScratchDir(std::string("video-") + recording.file);
    std::string video = dir + "/" + recording.file;
    const int frames[] = {119, 120, 121}; // the graphics stage, before the key
    std::string command = std::string(INTRO_BINARY) + " --seed 1 --key 2 --video " + video + " " +
                          recording.sizeOption + " --trace " + dir + "/run.trace";
    for (int frame : frames)
        command += " --shot " + FrameTime(frame) + ":" + dir + "/shot" + std::to_string(frame) + ".png";
    std::string output;
    ASSERT_EQ(RunCapturing(command, output), 0) << command << "\n" << output;
    EXPECT_NE(output.find("Wrote " + video), std::string::npos) << output;

    std::vector<StreamFields> streams = ProbeStreams(video);
    StreamFields picture = StreamOf(streams, "video"), sound = StreamOf(streams, "audio");
    ASSERT_FALSE(picture.empty()) << "no video stream in " << video;
    ASSERT_FALSE(sound.empty()) << "no audio stream in " << video;
    EXPECT_EQ(picture["codec_name"], recording.videoCodec);
    EXPECT_EQ(picture["width"], std::to_string(recording.width));
    EXPECT_EQ(picture["height"], std::to_string(recording.height));
    EXPECT_NEAR(Fraction(picture["r_frame_rate"]), 70.0863, 0.001);
    EXPECT_EQ(sound["codec_name"], recording.audioCodec);
    EXPECT_EQ(sound["sample_rate"], "48000");
    EXPECT_EQ(sound["channels"], "2");

    // The recording goes on for its tail after the intro's end.
    Nanoseconds end = EndOfRun(dir + "/run.trace") + RecordingTail;
    int64_t retraces = VgaFrameAt(end) + 1; // frame 0 is at time 0
    std::string counted;
    RunCapturing("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                 "-of csv=p=0 '" + video + "'", counted);
    EXPECT_EQ(atoll(counted.c_str()), retraces) << "frames in the video against retraces up to " << end / 1e9 << " s";
    std::string lasting;
    RunCapturing("ffprobe -v error -select_streams a:0 -show_entries packet=pts_time,duration_time -of csv=p=0 '" +
                     video + "' | grep -v '^$' | tail -1", lasting);
    double soundEnd = atof(lasting.c_str()) + atof(lasting.substr(lasting.find(',') + 1).c_str());
    EXPECT_NEAR(soundEnd, end / 1e9, 0.05) << "the sound ends with the recording";

    if (recording.width < 1280)
        return; // too few pixels per VGA pixel for the colours to survive the encoder
    for (int index : frames) {
        RgbImage decoded;
        ASSERT_TRUE(DecodeFrame(video, index, decoded)) << "frame " << index;
        int best = -1, fewest = 1 << 30;
        for (int shotFrame : frames) {
            RgbImage shot;
            ASSERT_TRUE(ReadPng(dir + "/shot" + std::to_string(shotFrame) + ".png", shot));
            int differing = DifferingPixels(shot, decoded);
            if (differing < fewest)
                fewest = differing, best = shotFrame;
        }
        EXPECT_EQ(best, index) << "frame " << index << " looks most like the shot of frame " << best;
        EXPECT_LT(fewest, 320 * 200 / 500) << "frame " << index << " is not the shot of its retrace";
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoRecordingTest,
                         ::testing::Values(Recording{"run.mp4", "", 1280, 960, "h264", "aac"},
                                           Recording{"run.webm", "--video-size 320x240", 320, 240, "vp9", "opus"}),
                         [](const ::testing::TestParamInfo<Recording>& info) {
                             return std::string(info.param.file).substr(4);
                         });

// Every source pixel keeps its colour, in R, G, B order; every column and row shows,
// in order, each as wide or tall as the others give or take one output pixel.
TEST(ScalePicture, SpreadsEveryPixelEvenlyOverTheFrame)
{
    struct Case {
        int width, height, outWidth, outHeight;
    };
    const Case cases[] = {{320, 200, 1280, 960}, {640, 400, 1280, 960}, {320, 200, 320, 240}, {640, 400, 640, 480},
                          {320, 200, 3840, 2880}};
    for (const Case& c : cases) {
        std::vector<uint32_t> source(c.width * c.height);
        for (int i = 0; i < c.width * c.height; i++)
            source[i] = static_cast<uint32_t>(i) << 4 | 0x5; // unique per pixel, low nibble marks blue
        std::vector<uint8_t> rgb(static_cast<size_t>(c.outWidth) * c.outHeight * 3);
        ScalePicture(source.data(), c.width, c.height, rgb.data(), c.outWidth, c.outHeight);
        auto sourceIndex = [&](int x, int y) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * c.outWidth + x) * 3];
            uint32_t pixel = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            EXPECT_EQ(pixel & 0xF, 0x5u) << "bytes out of order";
            return static_cast<int>((pixel & 0xFFFFFF) >> 4);
        };
        auto checkRuns = [&](const std::vector<int>& runs, int expected, const char* what) {
            ASSERT_EQ(static_cast<int>(runs.size()), expected) << what << " " << c.width << "x" << c.height << " to "
                                                                << c.outWidth << "x" << c.outHeight;
            int shortest = *std::min_element(runs.begin(), runs.end());
            int longest = *std::max_element(runs.begin(), runs.end());
            EXPECT_LE(longest - shortest, 1) << what;
        };
        std::vector<int> columnRuns, rowRuns;
        for (int x = 0, previous = -1; x < c.outWidth; x++) {
            int column = sourceIndex(x, 0) % c.width;
            ASSERT_TRUE(column == previous || column == previous + 1) << "column " << x;
            if (column != previous)
                columnRuns.push_back(0);
            columnRuns.back()++;
            previous = column;
        }
        for (int y = 0, previous = -1; y < c.outHeight; y++) {
            int row = sourceIndex(0, y) / c.width;
            ASSERT_TRUE(row == previous || row == previous + 1) << "row " << y;
            if (row != previous)
                rowRuns.push_back(0);
            rowRuns.back()++;
            previous = row;
        }
        checkRuns(columnRuns, c.width, "columns");
        checkRuns(rowRuns, c.height, "rows");
        EXPECT_EQ(sourceIndex(c.outWidth - 1, c.outHeight - 1), c.width * c.height - 1);
    }
}

namespace {

struct Refusal {
    const char* name;
    const char* arguments;
    const char* says; // a phrase of the one line
};

class VideoRefusalTest : public ::testing::TestWithParam<Refusal> {};

} // namespace

// Each failure is one line and exit code 2, and never a hang: no ffmpeg on PATH, an
// ffmpeg that gives up at once, and options it cannot honour.
TEST_P(VideoRefusalTest, SaysWhyInOneLine)
{
    std::string dir = ScratchDir(std::string("video-refusal-") + GetParam().name);
    std::string fake = dir + "/failing";
    RunCommand("mkdir -p '" + dir + "/empty' '" + fake + "' && printf '#!/bin/sh\\necho ffmpeg: cannot encode >&2\\n"
               "exit 1\\n' > '" + fake + "/ffmpeg' && chmod +x '" + fake + "/ffmpeg'");
    std::string arguments = GetParam().arguments;
    size_t at;
    while ((at = arguments.find("DIR")) != std::string::npos)
        arguments.replace(at, 3, dir);
    std::string output;
    int code = RunCapturing("timeout 30 env " + arguments, output);
    EXPECT_EQ(code, 2) << arguments << "\n" << output;
    EXPECT_NE(output.find(GetParam().says), std::string::npos) << output;
    EXPECT_EQ(output.find("intro: "), output.rfind("intro: ")) << "more than one line of ours:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoRefusalTest,
    ::testing::Values(
        Refusal{"NoFfmpeg", "PATH=DIR/empty " INTRO_BINARY " --video DIR/out.mp4", "not on PATH"},
        Refusal{"FfmpegFails", "PATH=DIR/failing " INTRO_BINARY " --seed 1 --key 2 --video DIR/out.mp4", "ffmpeg"},
        Refusal{"UnknownContainer", INTRO_BINARY " --video DIR/out.avi", ".mp4 or .webm"},
        Refusal{"Not4To3", INTRO_BINARY " --video DIR/out.mp4 --video-size 1280x720", "4:3"},
        Refusal{"OddSide", INTRO_BINARY " --video DIR/out.mp4 --video-size 324x243", "even"},
        Refusal{"UnknownScaling", INTRO_BINARY " --scale smooth", "'integer' or 'fit'"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });
