// The graphics stage against a plain model of it written here: ten full passes of
// erases and draws per frame, every point worked out from the wave formula, cells
// erased whole and glyphs drawn bit by bit. The effect's own code takes short cuts
// (a ring of dot offsets, fewer passes, cached glyph rows); this checks that it
// leaves the same video segment and colour 201 at every retrace, wipe included.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "effects/effect.h"
#include "effects/scroller.h"
#include "tests/effects/effects_fixture.h"
#include "session/key_script.h"

namespace {

const uint32_t SegmentBytes = 65536;  // rows 200 and below included: the scroller reaches row 200

// The graphics stage as described, one step at a time, on its own copy of the segment.
struct ModelEffect {
    std::vector<uint8_t> segment;
    RibbonStrides strides;
    uint16_t phaseXA = 50, phaseXB = 130, phaseYA = 0, phaseYB = 70;
    int32_t scrollPhase = 0;
    uint16_t frameCount = 0;
    int message = 1;
    bool fadingIn = false, fadingOut = false;
    uint8_t color[3];  // entry 201: blue, green, red

    void Plot(uint16_t x, uint16_t y, uint8_t value)
    {
        bool box = y > 40 && y < 125 && x > 60 && x < 243;
        if (!(box && LogoImage[(y - 40) * LogoStride + (x - 61)] != 0))
            segment[static_cast<uint16_t>(y * 320u + x)] = value;
    }

    uint16_t X(uint16_t j, uint16_t k) const
    {
        return WaveA[(strides.StrideXA * k + 6 * j + phaseXA) % 200] + WaveB[(strides.StrideXB * k + 4 * j + phaseXB) % 200] + 60;
    }

    uint16_t Y(uint16_t j, uint16_t k) const
    {
        return WaveA[(strides.StrideYA * k + 4 * j + phaseYA) % 200] + WaveB[(strides.StrideYB * k + 6 * j + phaseYB) % 200] - 10;
    }

    void Advance()
    {
        phaseXA = (phaseXA + 3) % 200;
        phaseXB = (phaseXB + 2) % 200;
        phaseYA = (phaseYA + 2) % 200;
        phaseYB = (phaseYB + 3) % 200;
    }

    void Dots()
    {
        ++frameCount;
        for (uint16_t j = 0; j <= 9; ++j)
            for (uint16_t k = 0; k <= 75; ++k) {
                Plot(X(0, k), Y(0, k), 0);
                Plot(X(j, k), Y(j, k), static_cast<uint8_t>(108 + 5 * j));
            }
        Advance();
    }

    void Wipe()
    {
        for (uint16_t j = 0; j <= 9; ++j)
            for (uint16_t k = 0; k <= 75; ++k)
                Plot(X(0, k), Y(0, k), 0);
        Advance();
    }

    uint16_t CellTop(int32_t phase, uint16_t l) const { return BounceTable[(phase + 2 * l) % 255] + 28; }

    void Scroller()
    {
        const uint8_t* text = Messages[message - 1];
        for (uint16_t l = 1; l <= 24; ++l)
            for (uint16_t i = 0; i <= 7; ++i)
                for (uint16_t m = 0; m <= 7; ++m)
                    segment[static_cast<uint16_t>((CellTop(scrollPhase - 1, l) + i) * 320u + 50 + 8 * l + m)] = 0;
        for (uint16_t l = 1; l <= 23; ++l) {
            uint16_t glyph = static_cast<uint16_t>(RomFont.offset + 8 * text[l]);
            uint8_t mask = 0x80;
            for (uint16_t i = 0; i <= 7; ++i, mask >>= 1)
                for (uint16_t m = 0; m <= 7; ++m)
                    if (FarRead(RomFont.segment, static_cast<uint16_t>(glyph + m)) & mask)
                        segment[static_cast<uint16_t>((CellTop(scrollPhase, l) + m) * 320u + 50 + 8 * l + i)] = 201;
        }
        ++scrollPhase;
    }

    void Pulse()
    {
        const uint8_t* full = &LogoPaletteRef[3 * 201];
        if (fadingIn)
            for (int c = 0; c < 3; ++c)
                color[c] += color[c] < full[c];
        if (frameCount == 144)
            fadingIn = false;
        if (frameCount == 260)
            fadingOut = true;
        if (frameCount == 324) {
            message = message % 3 + 1;
            frameCount = 0;
            fadingOut = false;
            fadingIn = true;
        }
        if (fadingOut)
            for (int c = 0; c < 3; ++c)
                color[c] -= color[c] > 0;
    }
};

struct Case {
    RibbonStrides strides;
    int keyFrame;  // the loop frame, from 1, in which the key goes down
};

// Runs RunEffect with a key in `keyFrame`, stepping the model along at every
// retrace; the number of retraces at which anything differed.
int DifferingRetraces(const Case& c, int& retraces)
{
    StartGraphicsStage();
    uint8_t* memory = FrameBufferMemory();
    ModelEffect model;
    model.segment.assign(memory, memory + SegmentBytes);
    model.strides = c.strides;
    memcpy(model.color, &LogoPaletteRef[3 * 201], 3);
    int64_t first = VgaFrameAt(VpcNow()) + 1;
    ScriptKey((VgaFrameStart(first + c.keyFrame - 2) + VgaFrameStart(first + c.keyFrame - 1)) / 2, KeyStroke{Key::Space, 0});
    int differing = 0;
    retraces = 0;
    VpcOnRetrace([&](int64_t frame) {
        if (frame < first)
            return;
        int n = static_cast<int>(frame - first) + 1;
        // The scroller and the pulse of the frame before run after its retrace.
        if (n >= 2 && n <= c.keyFrame + 1) {
            model.Scroller();
            model.Pulse();
        }
        if (n <= c.keyFrame)
            model.Dots();
        else
            model.Wipe();
        DacColor dac = VpcDac(201);
        bool same = memcmp(memory, model.segment.data(), SegmentBytes) == 0 && dac.red == model.color[2] &&
                    dac.green == model.color[1] && dac.blue == model.color[0];
        if (!same && differing++ == 0)
            ADD_FAILURE() << "first difference at retrace " << n;
        ++retraces;
    });
    RunEffect(c.strides.StrideXA, c.strides.StrideXB, c.strides.StrideYA, c.strides.StrideYB);
    RestoreLogoPalette();
    return differing;
}

// Past both message switches (frames 324 and 648) and a fade, then the wipe;
// other strides make the ring's index steps wrap in other places.
TEST(EffectAgainstModel, LeavesTheSameBytesAtEveryRetrace)
{
    const Case cases[] = {
        {{4, 2, 2, 4}, 700},
        {{4, 2, 2, 4}, 1},
        {{7, 3, 5, 9}, 120},
        {{255, 200, 1, 0}, 60},
    };
    for (const Case& c : cases) {
        int retraces = 0;
        EXPECT_EQ(DifferingRetraces(c, retraces), 0)
            << "strides " << int(c.strides.StrideXA) << "," << int(c.strides.StrideXB) << "," << int(c.strides.StrideYA)
            << "," << int(c.strides.StrideYB) << ", key in frame " << c.keyFrame;
        EXPECT_EQ(retraces, c.keyFrame + static_cast<int>(WipeFrames));
    }
}

}  // namespace
