// DOSBox's DBOPL as an FM core, taken in source form from the npm package
// @malvineous/opl (pinned by web/package-lock.json): the core the web page plays.
#include "machine/vpc/fm_core.h"

#include <new>
#include "dbopl.h"
#include "machine/vpc/opl2.h"

// DBOPL hands an OPL2's output over as one mono block; the virtual PC takes
// interleaved stereo 16-bit frames, as an OPL2 on a stereo card plays on both sides.
struct StereoFrames : MixerChannel {
    int16_t* out = nullptr;

    void AddSamples_m32(Bitu samples, Bit32s* buffer) override
    {
        for (Bitu i = 0; i < samples; i++) {
            int16_t level = Clip(buffer[i]);
            out[2 * i] = level;
            out[2 * i + 1] = level;
        }
    }
    // Only an OPL3 (register 105h bit 0) renders in stereo; nothing here sets it.
    void AddSamples_s32(Bitu samples, Bit32s* buffer) override
    {
        for (Bitu i = 0; i < 2 * samples; i++)
            out[i] = Clip(buffer[i]);
    }
    static int16_t Clip(Bit32s level)
    {
        return static_cast<int16_t>(level > 32767 ? 32767 : level < -32768 ? -32768 : level);
    }
};

static_assert(sizeof(DBOPL::Handler) <= FmChipBytes, "the DBOPL chip must fit in an FmChip");

static DBOPL::Handler& Chip(void* state) { return *static_cast<DBOPL::Handler*>(state); }

static void Reset(void* state)
{
    new (state) DBOPL::Handler();
    Chip(state).Init(OplSampleRate);
}

static void Write(void* state, uint8_t reg, uint8_t value) { Chip(state).WriteReg(reg, value); }

// DBOPL renders at most 512 frames a call.
static void Generate(void* state, int16_t* frames, int count)
{
    StereoFrames output;
    while (count > 0) {
        int block = count < 512 ? count : 512;
        output.out = frames;
        Chip(state).Generate(&output, static_cast<Bitu>(block));
        frames += 2 * block;
        count -= block;
    }
}

// Its operators point only into DBOPL's own static tables: a plain copy will do.
static void Copy(void* to, const void* from) { new (to) DBOPL::Handler(*static_cast<const DBOPL::Handler*>(from)); }

const FmCore DboplFmCore = {"dbopl", Reset, Write, Generate, Copy};
