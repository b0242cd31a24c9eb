// How much sound the window queues for the device at each shown frame.
#pragma once
#include "machine/vpc/opl2.h"

// The pieces come a shown frame apart (up to 29 ms), and the device takes 21 ms at
// once: a cushion of 60 ms keeps it from running dry between them. As the device
// takes its sound ahead of time, the queue then holds at most the cushion; after a
// stall, while the clock catches up, it never holds more than 75 ms (the rest is
// dropped). With the device's buffer, the sound stays under 100 ms behind the picture.
const int CushionFrames = OplSampleRate * 60 / 1000;
const int MostQueuedFrames = OplSampleRate * 75 / 1000;

// What goes to the device: `silence` frames first, then the gathered sound or none.
struct AudioPlan {
    int silence;
    bool keep;
};
// With `queuedFrames` still in the device's queue and `gatheredFrames` rendered.
AudioPlan PlanAudio(int queuedFrames, int gatheredFrames);
