// The virtual PC's clock and memory: one integer clock in nanoseconds drives the
// retrace, the BIOS tick, scheduled key strokes and timed callbacks, in a fixed order.
#include <string.h>
#include <algorithm>
#include <vector>
#include "machine/host/opl2.h"
#include "machine/host/trace.h"
#include "machine/host/vpc_devices.h"

static uint8_t Memory[MemorySize];
static VpcConfig Config;
static Nanoseconds Now;
static int64_t NextTick;
static int64_t NextFrame;

struct TimedCallback {
    Nanoseconds time;
    uint64_t order; // callbacks due at one time run in the order they were set
    std::function<void()> run;
};
static std::vector<TimedCallback> Timed; // a heap, earliest first
static uint64_t TimedCount;
static std::vector<std::function<void(int64_t)>> RetraceObservers;
static std::vector<std::function<void(int64_t)>> TickObservers;
static std::vector<std::function<void()>> AdvanceHooks;

static bool Later(const TimedCallback& a, const TimedCallback& b)
{
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}

uint8_t* VpcMemory() { return Memory; }
const VpcConfig& VpcSettings() { return Config; }
Nanoseconds VpcNow() { return Now; }

// VGA: 25.175 MHz dot clock, 800 dots x 449 lines a frame = 70.086 Hz.
Nanoseconds FrameStart(int64_t frame) { return frame * 14368000000LL / 1007; }
int64_t FrameAt(Nanoseconds time)
{
    int64_t frame = time * 1007 / 14368000000LL;
    while (FrameStart(frame + 1) <= time) // FrameStart rounds down
        frame++;
    while (frame > 0 && FrameStart(frame) > time)
        frame--;
    return frame;
}

// The PIT runs at 1,193,182 Hz and the BIOS ticks every 65,536 counts.
Nanoseconds TickTime(int64_t tick)
{
    return static_cast<Nanoseconds>(static_cast<__int128>(tick) * 65536 * NsPerSecond / 1193182);
}

void VpcAt(Nanoseconds time, std::function<void()> callback)
{
    Timed.push_back({std::max(time, Now), TimedCount++, std::move(callback)});
    std::push_heap(Timed.begin(), Timed.end(), Later);
}

void VpcOnRetrace(std::function<void(int64_t)> observer) { RetraceObservers.push_back(std::move(observer)); }
void VpcOnTick(std::function<void(int64_t)> observer) { TickObservers.push_back(std::move(observer)); }
void VpcOnAdvance(std::function<void()> hook) { AdvanceHooks.push_back(std::move(hook)); }

// The BIOS timer interrupt: count the tick, then call the user tick vector 1Ch.
static void RunTick(int64_t tick)
{
    uint32_t count;
    memcpy(&count, Memory + BdaTickCount, 4);
    if (++count >= 0x1800B0) { // a day of ticks: midnight
        count = 0;
        Memory[BdaMidnight] = 1;
    }
    memcpy(Memory + BdaTickCount, &count, 4);
    TraceEmit(TraceKind::Tick);
    for (auto& observer : TickObservers)
        observer(tick);
    VpcRaiseInterrupt(0x1C);
}

void VpcAdvanceTo(Nanoseconds target)
{
    for (;;) {
        Nanoseconds tick = TickTime(NextTick);
        Nanoseconds frame = FrameStart(NextFrame);
        Nanoseconds timed = Timed.empty() ? INT64_MAX : Timed.front().time;
        Nanoseconds next = std::min({tick, frame, timed});
        if (next > target)
            break;
        Opl2RenderTo(next);
        Now = next;
        if (timed == next) {
            std::pop_heap(Timed.begin(), Timed.end(), Later);
            TimedCallback due = std::move(Timed.back());
            Timed.pop_back();
            due.run();
        } else if (frame == next) {
            int64_t index = NextFrame++;
            for (auto& observer : RetraceObservers)
                observer(index);
        } else {
            RunTick(NextTick++);
        }
        for (auto& hook : AdvanceHooks)
            hook();
    }
    if (target > Now) {
        Opl2RenderTo(target);
        Now = target;
        for (auto& hook : AdvanceHooks)
            hook();
    }
}

Nanoseconds VpcNextTimed() { return Timed.empty() ? INT64_MAX : Timed.front().time; }

void VpcReset(const VpcConfig& config)
{
    Config = config;
    Now = 0;
    NextTick = 1;
    NextFrame = 0;
    Timed.clear();
    TimedCount = 0;
    RetraceObservers.clear();
    TickObservers.clear();
    AdvanceHooks.clear();
    memset(Memory, 0, sizeof Memory);
    memcpy(Memory + BdaTickCount, &config.startTickCount, 4);
    Memory[BdaColumns] = 80;
    Memory[BdaRows] = 24;
    InterruptsReset();
    KeyboardReset();
    VgaReset();
    Opl2Reset(config.oplPresent);
    if (config.promptScreen)
        DrawPromptScreen();
}
