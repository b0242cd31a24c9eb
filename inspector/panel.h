// The inspector's panel: the DAC, the OPL2's channels and the song's place, the run's
// stage, time and frames, and the last machine events, drawn in the VGA's own dots
// with its 8x8 font. One plain model made from the machine's value, one text screen
// made from the model, one drawing of both: the window, the page and the headless
// files all show the same pixels.
#pragma once
#include <stdint.h>
#include "inspector/chip_view.h"
#include "inspector/run_log.h"
#include "machine/vpc/vpc.h"
#include "music/music.h"

// The panel's size in the VGA's dots: 400 scan lines as every mode the intro uses
// sends, and half a 640-dot line wide, so that beside the 4:3 picture the two make
// 2:1. Its text is 40 columns by 50 rows of 8x8 characters.
const int PanelWidth = 320;
const int PanelHeight = 400;
const int PanelColumns = 40;
const int PanelRows = 50;

// What the front end knows of the run that the machine does not.
struct RunFacts {
    int64_t framesShown;  // frames the front end has shown (or recorded)
    int64_t framesMissed; // frames it should have shown and could not, being late
    int pointed;          // the DAC index under the pointer; -1 for none
};

// Everything the panel shows, as values.
struct PanelModel {
    Stage stage;
    Nanoseconds time;
    uint8_t mode;
    int64_t effectFrames;
    int64_t framesShown;
    int64_t framesMissed;
    int pointed;
    DacColor dac[256];
    MusicPlace song;
    ChannelView channels[9];
    int eventCount;
    TraceEvent events[LoggedEvents]; // the oldest first
};

// The model of the machine `vpc` now, with the log kept of its run, the song's
// place (MusicHeard) and the front end's facts.
void ModelPanel(PanelModel& model, const Vpc& vpc, const RunLog& log, const MusicPlace& song, const RunFacts& facts);
// Whether two models show the same: a panel is drawn again only when it changed.
bool SamePanel(const PanelModel& a, const PanelModel& b);

// The panel's text: a character and a 0xRRGGBB colour for each 8x8 cell.
struct PanelText {
    char characters[PanelRows][PanelColumns];
    uint32_t colors[PanelRows][PanelColumns];
};
void WritePanelText(const PanelModel& model, PanelText& text);

// --- Where things are -----------------------------------------------------------------
// Text rows, and the columns of the channel rows.
const int StageRow = 0;
const int FramesRow = 1;
const int DacRow = 3;
const int SongRow = 25;
const int ChannelHeadRow = 26;
const int FirstChannelRow = 27; // channel c (0-8) on row FirstChannelRow + c
const int EventsRow = 37;
const int FirstEventRow = 38;  // the oldest event kept, the newest below it
const int NoteColumn = 2;      // "C#4"
const int KeyColumn = 7;       // " ON" or "  -"
const int InstrumentColumn = 29;
const int BlockColumn = 34;
const int FNumberColumn = 37;
// Each operator's level as a bar of 63 - attenuation dots, on a track 63 dots wide.
const int LevelBarX[2] = {88, 160};
const int LevelBarWidth = 63;
const int LevelBarHeight = 6; // from one dot below the row's top
// The DAC grid: 16 x 16 cells of entry 16 r + c, each 11 x 9 dots, one dot apart.
const int DacGridX = 8;
const int DacGridY = 32;
const int DacCellPitchX = 12;
const int DacCellPitchY = 10;
const int DacCellWidth = 11;
const int DacCellHeight = 9;
// The pointed entry's colour as a block, right of the grid.
const int SwatchX = 208;
const int SwatchY = 80;
const int SwatchWidth = 96;
const int SwatchHeight = 40;

// Colours of the panel (0xRRGGBB): the VGA's text colours.
const uint32_t PanelBackground = 0x0000AA;
const uint32_t PanelLabel = 0xAAAAAA;
const uint32_t PanelValue = 0xFFFFFF;
const uint32_t PanelHeading = 0xFFFF55;
const uint32_t PanelKeyOn = 0x55FF55;
const uint32_t PanelBar = 0x55FFFF;
const uint32_t PanelTrack = 0x000055;

struct PanelRect {
    int x, y, width, height;
};
// DAC entry `index`'s cell in the grid.
PanelRect DacCellRect(int index);
// The DAC entry whose cell holds panel dot (x, y); -1 for none.
int DacIndexAt(int x, int y);
// The DAC entry that pixel (x, y) of the screen of `vpc` shows: of the frame buffer's
// 320x200 in mode 13h, of the text screen's 640x400 dots otherwise; -1 outside.
int ScreenIndexAt(const Vpc& vpc, int x, int y);

// --- Drawing (panel_draw.cpp) ----------------------------------------------------------
// Draws the whole panel into `pixels`: PanelWidth x PanelHeight, 0xRRGGBB, row by row.
void DrawPanel(const PanelModel& model, uint32_t* pixels);
// Draws character `code` of the 8x8 font in `color` on the background at dot (x, y)
// of a buffer `stride` pixels wide: the panel's text, cell by cell.
void DrawPanelCharacter(uint8_t code, uint32_t color, uint32_t* pixels, int stride, int x, int y);
