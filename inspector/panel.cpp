// The panel's model and its text.
#include "inspector/panel.h"
#include <string.h>
#include "music/song.h"

void ModelPanel(PanelModel& model, const Vpc& vpc, const RunLog& log, const MusicPlace& song, const RunFacts& facts)
{
    // Starts from a value-initialized model, so event slots past eventCount hold zeros rather than
    // a previous call's events.
    model = PanelModel();
    model.stage = log.stage;
    model.time = vpc.clock.now;
    model.mode = vpc.vga.mode;
    model.effectFrames = log.effectFrames;
    model.framesShown = facts.framesShown;
    model.framesMissed = facts.framesMissed;
    // Any index outside 0-255 becomes -1, so WriteDac and DrawDac can index dac[pointed]
    // unchecked; 300 gives -1.
    model.pointed = facts.pointed >= 0 && facts.pointed <= 255 ? facts.pointed : -1;
    for (int i = 0; i < 256; i++)
        model.dac[i] = vpc.vga.dac[i];
    model.song = song;
    // ViewChannel skips the instrument search when SongModule is null, leaving instrument -1.
    for (int c = 0; c < 9; c++)
        model.channels[c] = ViewChannel(vpc.opl2.registers, c, SongModule);
    model.eventCount = log.eventCount;
    // Copied oldest first; eventCount must not exceed LoggedEvents, the size of model.events.
    for (int i = 0; i < log.eventCount; i++)
        model.events[i] = RunLogEvent(log, i);
}

static bool SameChannel(const ChannelView& a, const ChannelView& b)
{
    return a.fNumber == b.fNumber && a.block == b.block && a.keyOn == b.keyOn &&
           a.attenuation[0] == b.attenuation[0] && a.attenuation[1] == b.attenuation[1] && a.note == b.note &&
           a.instrument == b.instrument;
}

bool SamePanel(const PanelModel& a, const PanelModel& b)
{
    if (a.stage != b.stage || a.time != b.time || a.mode != b.mode || a.effectFrames != b.effectFrames ||
        a.framesShown != b.framesShown || a.framesMissed != b.framesMissed || a.pointed != b.pointed ||
        a.song.playing != b.song.playing || a.song.orderPosition != b.song.orderPosition ||
        a.song.pattern != b.song.pattern || a.song.row != b.song.row || a.song.tick != b.song.tick ||
        a.eventCount != b.eventCount)
        return false;
    for (int i = 0; i < 256; i++)
        if (!(a.dac[i] == b.dac[i]))
            return false;
    for (int c = 0; c < 9; c++)
        if (!SameChannel(a.channels[c], b.channels[c]))
            return false;
    // The counts are equal here, so only the live events are compared, never the zeroed slots
    // beyond them.
    for (int i = 0; i < a.eventCount; i++)
        if (!(a.events[i] == b.events[i]))
            return false;
    return true;
}

// --- The text --------------------------------------------------------------------------
namespace {

// Clips at the right edge but not rows: row must lie in 0 to PanelRows - 1.
void Put(PanelText& text, int row, int column, const char* string, uint32_t color)
{
    for (; *string && column < PanelColumns; string++, column++) {
        text.characters[row][column] = *string;
        text.colors[row][column] = color;
    }
}

// `value` right-aligned in `width` columns ending before column + width.
void PutNumber(PanelText& text, int row, int column, int64_t value, int width, uint32_t color)
{
    char digits[24];
    int length = 0;
    bool negative = value < 0;
    // Negated as unsigned so the most negative value works: for INT64_MIN, 0 - 2^63 in uint64 is
    // 2^63.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits come out least significant first, and the do-while makes zero print as 0.
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        digits[length++] = '-';
    char field[24];
    // A number longer than width gets no padding and runs on: 1234 in width 2 takes four columns.
    // width must stay at most 23 to fit in field.
    int pad = width > length ? width - length : 0;
    for (int i = 0; i < pad; i++)
        field[i] = ' ';
    for (int i = 0; i < length; i++)
        field[pad + i] = digits[length - 1 - i];
    field[pad + length] = 0;
    Put(text, row, column, field, color);
}

// `value` as `digits` upper-case hexadecimal digits.
void PutHex(PanelText& text, int row, int column, uint32_t value, int digits, uint32_t color)
{
    char field[9];
    // Nibbles are taken from the most significant down, and bits above 4 x digits are dropped, so
    // 1234h with two digits prints 34; digits must be at most 8.
    for (int i = 0; i < digits; i++)
        field[i] = "0123456789ABCDEF"[(value >> (4 * (digits - 1 - i))) & 0xF];
    field[digits] = 0;
    Put(text, row, column, field, color);
}

// Virtual time as seconds with milliseconds, right-aligned in 9 columns.
void PutSeconds(PanelText& text, int row, int column, Nanoseconds time, uint32_t color)
{
    // 65,432 ms prints as "   65.432": whole seconds padded to 5 columns, then the dot and three
    // single digits.
    int64_t ms = time / NsPerMs;
    PutNumber(text, row, column, ms / 1000, 5, color);
    Put(text, row, column + 5, ".", color);
    PutNumber(text, row, column + 6, ms % 1000 / 100, 1, color);
    PutNumber(text, row, column + 7, ms % 100 / 10, 1, color);
    PutNumber(text, row, column + 8, ms % 10, 1, color);
}

void WriteRun(const PanelModel& model, PanelText& text)
{
    Put(text, StageRow, 0, "STAGE", PanelLabel);
    Put(text, StageRow, 6, StageName(model.stage), PanelHeading);
    // The time takes columns 29-37, leaving 38 blank before the unit.
    PutSeconds(text, StageRow, 29, model.time, PanelValue);
    Put(text, StageRow, 39, "s", PanelLabel);
    Put(text, FramesRow, 0, "EFFECT", PanelLabel);
    PutNumber(text, FramesRow, 7, model.effectFrames, 6, PanelValue);
    Put(text, FramesRow, 14, "SHOWN", PanelLabel);
    PutNumber(text, FramesRow, 20, model.framesShown, 6, PanelValue);
    Put(text, FramesRow, 27, "MISSED", PanelLabel);
    PutNumber(text, FramesRow, 34, model.framesMissed, 6, PanelValue);
}

void WriteDac(const PanelModel& model, PanelText& text)
{
    Put(text, DacRow, 1, "DAC", PanelHeading);
    Put(text, DacRow, 26, "MODE", PanelLabel);
    PutHex(text, DacRow, 31, model.mode, 2, PanelValue);
    Put(text, DacRow, 33, "h", PanelLabel);
    const int column = 26, row = DacRow + 2;
    Put(text, row, column, "INDEX", PanelLabel);
    static const char* const Components[3] = {"RED", "GREEN", "BLUE"};
    for (int c = 0; c < 3; c++)
        Put(text, row + 1 + c, column, Components[c], PanelLabel);
    // With nothing pointed, all four value rows show dashes.
    if (model.pointed < 0) {
        for (int r = 0; r < 4; r++)
            Put(text, row + r, column + 9, "--", PanelValue);
        return;
    }
    const DacColor& color = model.dac[model.pointed];
    // Index and levels are right-aligned in columns 34-36 (column + 8 to column + 10).
    PutNumber(text, row, column + 8, model.pointed, 3, PanelValue);
    const uint8_t levels[3] = {color.red, color.green, color.blue};
    for (int c = 0; c < 3; c++)
        PutNumber(text, row + 1 + c, column + 8, levels[c], 3, PanelValue);
}

void WriteSong(const PanelModel& model, PanelText& text)
{
    Put(text, SongRow, 1, "OPL2", PanelHeading);
    Put(text, SongRow, 7, "POS", PanelLabel);
    Put(text, SongRow, 14, "PAT", PanelLabel);
    Put(text, SongRow, 21, "ROW", PanelLabel);
    Put(text, SongRow, 28, "TICK", PanelLabel);
    // Without a song playing, each place field shows dashes in the same columns.
    if (model.song.playing) {
        PutNumber(text, SongRow, 11, model.song.orderPosition, 2, PanelValue);
        PutNumber(text, SongRow, 18, model.song.pattern, 2, PanelValue);
        PutNumber(text, SongRow, 25, model.song.row, 2, PanelValue);
        PutNumber(text, SongRow, 33, model.song.tick, 2, PanelValue);
    } else {
        for (int column : {11, 18, 25, 33})
            Put(text, SongRow, column, "--", PanelValue);
    }
    const struct {
        int column;
        const char* name;
    } heads[] = {{0, "#"}, {NoteColumn, "NOTE"}, {KeyColumn, "KEY"}, {LevelBarX[0] / 8, "OP1"},
                 {LevelBarX[1] / 8, "OP2"}, {InstrumentColumn, "INS"}, {BlockColumn - 1, "BL"},
                 {FNumberColumn - 1, "FNUM"}};
    for (const auto& head : heads)
        Put(text, ChannelHeadRow, head.column, head.name, PanelLabel);
    for (int c = 0; c < 9; c++) {
        const ChannelView& channel = model.channels[c];
        int row = FirstChannelRow + c;
        PutNumber(text, row, 0, c + 1, 1, PanelLabel);
        char note[4];
        NoteName(channel.note, note);
        Put(text, row, NoteColumn, note, PanelValue);
        Put(text, row, KeyColumn, channel.keyOn ? " ON" : "  -", channel.keyOn ? PanelKeyOn : PanelLabel);
        // A channel holding no song instrument shows a dash aligned with the three-digit number.
        if (channel.instrument >= 0)
            PutNumber(text, row, InstrumentColumn, channel.instrument, 3, PanelValue);
        else
            Put(text, row, InstrumentColumn, "  -", PanelLabel);
        PutNumber(text, row, BlockColumn, channel.block, 1, PanelValue);
        // The 10-bit F-number fits three hex digits, at most 3FF.
        PutHex(text, row, FNumberColumn, channel.fNumber, 3, PanelValue);
    }
}

// One event as the list shows it: "vector 1Ch set", "key 39h down".
void WriteEvent(const TraceEvent& event, PanelText& text, int row)
{
    // The time fills columns 0-8; the description starts at 11.
    PutSeconds(text, row, 0, event.time, PanelLabel);
    const int column = 11;
    switch (event.kind) {
    case TraceKind::Mode:
        Put(text, row, column, "mode", PanelValue);
        PutHex(text, row, column + 5, event.a, 2, PanelValue);
        Put(text, row, column + 7, "h", PanelValue);
        break;
    case TraceKind::Vector:
        Put(text, row, column, "vector", PanelValue);
        PutHex(text, row, column + 7, event.a, 2, PanelValue);
        // A nonzero b reads as the vector set, zero as restored.
        Put(text, row, column + 9, event.b ? "h set" : "h restored", PanelValue);
        break;
    case TraceKind::Key:
        Put(text, row, column, "key", PanelValue);
        // For keys the code is in b and the direction in a: nonzero a is down.
        PutHex(text, row, column + 4, event.b, 2, PanelValue);
        Put(text, row, column + 6, event.a ? "h down" : "h up", PanelValue);
        break;
    case TraceKind::Exit:
        Put(text, row, column, "exit", PanelValue);
        PutNumber(text, row, column + 5, event.a, 1, PanelValue);
        break;
    default: break;
    }
}

} // namespace

void WritePanelText(const PanelModel& model, PanelText& text)
{
    // Every cell starts as a blank in the label colour; the writers below touch only their own
    // cells, and DrawText skips blanks.
    memset(text.characters, ' ', sizeof text.characters);
    for (auto& row : text.colors)
        for (uint32_t& color : row)
            color = PanelLabel;
    WriteRun(model, text);
    WriteDac(model, text);
    WriteSong(model, text);
    Put(text, EventsRow, 1, "EVENTS", PanelHeading);
    // Event i goes on row FirstEventRow + i; as Put does not check rows, that must stay below
    // PanelRows.
    for (int i = 0; i < model.eventCount; i++)
        WriteEvent(model.events[i], text, FirstEventRow + i);
}

PanelRect DacCellRect(int index)
{
    // Cells are laid out row by row: index 35 is column 3, row 2, at x = 8 + 3 x 12 = 44, y = 32 +
    // 2 x 10 = 52.
    return {DacGridX + index % 16 * DacCellPitchX, DacGridY + index / 16 * DacCellPitchY, DacCellWidth,
            DacCellHeight};
}

int DacIndexAt(int x, int y)
{
    // Checked before dividing, as integer division truncates toward zero: x = 5 would give (5 - 8)
    // / 12 = 0, column 0.
    if (x < DacGridX || y < DacGridY)
        return -1;
    int column = (x - DacGridX) / DacCellPitchX, row = (y - DacGridY) / DacCellPitchY;
    if (column > 15 || row > 15)
        return -1;
    int index = row * 16 + column;
    PanelRect cell = DacCellRect(index);
    // The pitch is one dot wider than the cell, so the last dot of each pitch is gap: x = 19 falls
    // in column 0, whose cell spans 8-18, and gives -1.
    return x < cell.x + cell.width && y < cell.y + cell.height ? index : -1;
}

int ScreenIndexAt(const Vpc& vpc, int x, int y)
{
    // Mode 13h: one byte per pixel, 320 bytes a line, read straight from the frame buffer.
    if (vpc.vga.mode == GraphicsMode)
        return x >= 0 && x < 320 && y >= 0 && y < 200 ? vpc.memory.bytes[FrameBufferAddress + y * 320 + x] : -1;
    if (x < 0 || x >= TextColumns * 8 || y < 0 || y >= TextRows * 16)
        return -1;
    uint8_t cell[16 * 8];
    // Otherwise the 8 x 16 character cell under the dot is drawn, as it looks at the machine's
    // current time, into an 8-wide buffer, and the dot is read from it.
    VgaDrawTextCell(VgaTextCellLook(vpc.memory, x / 8, y / 16, VgaFrameAt(vpc.clock.now)), cell, 8);
    return cell[y % 16 * 8 + x % 8];
}
