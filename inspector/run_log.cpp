// The run's stage and recent events, followed event by event.
#include "inspector/run_log.h"
#include "machine/vga_registers.h"

const char* StageName(Stage stage)
{
    switch (stage) {
    case Stage::TextFade: return "text fade";
    case Stage::Graphics: return "graphics";
    case Stage::Wipe: return "wipe";
    case Stage::ClosingFade: return "closing fade";
    case Stage::Credits: return "credits";
    case Stage::Prompt: return "prompt";
    }
    return "";
}

void RunLogStart(RunLog& log) { log = RunLog{Stage::TextFade, 0, 0, 0, 0, 0, {}, 0, LoggedEvents - 1}; }

bool RunLogLists(const TraceEvent& event)
{
    return event.kind == TraceKind::Mode || event.kind == TraceKind::Vector || event.kind == TraceKind::Key ||
           event.kind == TraceKind::Exit;
}

static void Keep(RunLog& log, const TraceEvent& event)
{
    log.newest = (log.newest + 1) % LoggedEvents;
    log.events[log.newest] = event;
    if (log.eventCount < LoggedEvents)
        log.eventCount++;
}

// A mode set to 13h starts the graphics stage; back to text mode after it, the
// credits. The wipe writes nothing to the DAC (the pulse stops with the effect's
// last frame, at the retrace where the wipe begins), so the first DAC write after
// that moment is the closing fade's.
void RunLogNote(RunLog& log, const TraceEvent& event)
{
    if (RunLogLists(event))
        Keep(log, event);
    switch (event.kind) {
    case TraceKind::Key: log.port60 = static_cast<uint8_t>(event.b); break;
    case TraceKind::Mode:
        if (event.a == GraphicsMode) {
            log.stage = Stage::Graphics;
            log.effectPort60 = log.port60;
            log.effectFrames = 0;
        } else if (log.stage != Stage::TextFade && log.stage != Stage::Prompt) {
            log.stage = Stage::Credits;
        }
        break;
    case TraceKind::Out:
        if (log.stage == Stage::Wipe && event.a == DacWriteIndexPort && event.time > log.wipeStart)
            log.stage = Stage::ClosingFade;
        break;
    case TraceKind::Exit: log.stage = Stage::Prompt; break;
    default: break;
    }
}

void RunLogRetrace(RunLog& log, Nanoseconds time)
{
    log.frames++;
    if (log.stage != Stage::Graphics)
        return;
    log.effectFrames++;
    if (log.port60 != log.effectPort60) {
        log.stage = Stage::Wipe;
        log.wipeStart = time;
    }
}

const TraceEvent& RunLogEvent(const RunLog& log, int i)
{
    return log.events[(log.newest - (log.eventCount - 1) + i + LoggedEvents) % LoggedEvents];
}
