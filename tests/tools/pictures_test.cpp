// tools/make-pictures as CI runs it: no display, and every file it promises, of the
// kind and size the README shows.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include "tests/support/commands.h"
#include "tests/support/files.h"
#include "tests/support/media_files.h"

TEST(PictureScript, MakesTheStagesThePreviewAndTheSongWithoutADisplay)
{
    // The script is only run where both tools exist; without them the whole test is skipped, not
    // failed.
    if (!ToolFound("ffmpeg") || !ToolFound("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    std::string dir = ScratchDir("pictures");
    // env -u drops both display variables, so the script runs as it does on a machine with no
    // screen; a step that needs a display would make it fail here.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + SOURCE_DIR +
                          "/tools/make-pictures --build " + BUILD_DIR + " --out " + dir;
    std::string output;
    ASSERT_EQ(RunCapturing(command, output), 0) << output;

    struct Shot {
        const char* file;
        int width, height;
        bool indexed;
    };
    // The text screens are 640x400 true colour; the effect shot is 320x200 and indexed, as the
    // mode's palette picture.
    for (const Shot& shot : {Shot{"text-fade.png", 640, 400, false}, Shot{"effect.png", 320, 200, true},
                             Shot{"credits.png", 640, 400, false}}) {
        RgbImage image;
        ASSERT_TRUE(ReadPng(dir + "/" + shot.file, image)) << shot.file;
        EXPECT_EQ(image.width, shot.width) << shot.file;
        EXPECT_EQ(image.height, shot.height) << shot.file;
        EXPECT_EQ(image.indexed, shot.indexed) << shot.file;
    }
    // ls exits nonzero when the glob matches nothing, so a nonzero status means no .txt file was
    // left.
    EXPECT_NE(RunCommand("ls " + dir + "/*.txt >/dev/null 2>&1"), 0) << "text dumps left beside the pictures";

    StreamFields preview = StreamOf(ProbeStreams(dir + "/preview.gif"), "video");
    EXPECT_EQ(preview["codec_name"], "gif");
    EXPECT_EQ(preview["width"], "640");
    EXPECT_EQ(preview["height"], "480");
    EXPECT_EQ(preview["nb_frames"], "140");
    RgbImage first, last;
    ASSERT_TRUE(DecodeFrame(dir + "/preview.gif", 0, first));
    // Frame 139 is the last of the 140 counted above. If the first and last frames decode to the
    // same pixels, the preview does not move.
    ASSERT_TRUE(DecodeFrame(dir + "/preview.gif", 139, last));
    EXPECT_NE(first.pixels, last.pixels) << "the preview does not move";

    StreamFields song = StreamOf(ProbeStreams(dir + "/song.mp3"), "audio");
    EXPECT_EQ(song["codec_name"], "mp3");
    double seconds = atof(song["duration"].c_str());
    // The lower bound asks for a whole pass of the song; the upper bound keeps the file from
    // running on far past it.
    EXPECT_GT(seconds, 98.6) << "a whole pass of the song";
    EXPECT_LT(seconds, 130);
}
