// The sound: the OPL2's output, gathered as it is rendered in virtual time and
// handed to the page once a tick, ahead of the audio clock, where the AudioWorklet's
// ring buffer takes it.
#include "machine/vpc/opl2.h"
#include "web/front.h"
#include "web/page.h"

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

void QueueSound(const int16_t* frames, int count)
{
    if (PendingCount + count > PendingLimit)
        FlushSound();
    for (int i = 0; i < 2 * count; i++)
        Pending[2 * PendingCount + i] = frames[i];
    PendingCount += count;
}
