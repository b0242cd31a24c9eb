// The sound: the OPL2's output, gathered as it is rendered in virtual time and
// handed to the page about 25 ms at a time, where the AudioWorklet's ring buffer
// takes it. Each message wakes the audio thread, so not every animation frame sends
// one; the page plays the sound 80 ms after its picture, which leaves a frame or
// more of the main thread's delays before a frame would come too late.
#include "machine/vpc/opl2.h"
#include "web/front.h"
#include "web/page.h"

static const int SendFrames = OplSampleRate * 25 / 1000;

static const int PendingLimit = 8192; // frames: more than one step renders
static int16_t Pending[2 * PendingLimit];
static int PendingCount;
static int64_t SentFrames; // frames handed to the page since the run began

void ResetSound()
{
    PendingCount = 0;
    SentFrames = 0;
}

void FlushSound()
{
    if (PendingCount == 0)
        return;
    WebSendSound(Pending, PendingCount, static_cast<double>(SentFrames));
    SentFrames += PendingCount;
    PendingCount = 0;
}

void SendSoundWhenDue()
{
    if (PendingCount >= SendFrames)
        FlushSound();
}

void QueueSound(const int16_t* frames, int count)
{
    if (PendingCount + count > PendingLimit)
        FlushSound();
    for (int i = 0; i < 2 * count; i++)
        Pending[2 * PendingCount + i] = frames[i];
    PendingCount += count;
}
