// The inspector over the machine in use.
#include "inspector/inspector.h"

void InspectorWatch(Inspector& inspector)
{
    RunLogStart(inspector.log);
    // Makes the next InspectorDraw draw even when its model matches the one shown before.
    inspector.drawn = false;
    VpcOnTrace([&inspector](const TraceEvent& event) { RunLogNote(inspector.log, event); });
    // The retrace's own argument goes unused; the log takes VpcNow instead.
    VpcOnRetrace([&inspector](int64_t) { RunLogRetrace(inspector.log, VpcNow()); });
}

bool InspectorDraw(Inspector& inspector, const RunFacts& facts)
{
    // One model shared by all calls and every Inspector, rebuilt wholly each time.
    static PanelModel model;
    ModelPanel(model, VpcInUse(), inspector.log, MusicHeard(), facts);
    if (inspector.drawn && SamePanel(model, inspector.shown))
        return false;
    DrawPanel(model, inspector.pixels);
    inspector.shown = model;
    inspector.drawn = true;
    return true;
}
