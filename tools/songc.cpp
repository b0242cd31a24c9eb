// songc: compiles the song's text notation (assets/song.txt) into an HSC-Tracker
// module, written as a file and as a C++ source that embeds it as SongModule.
//
// usage: songc SONG.txt OUT.hsc OUT.cpp
//
// The notation, one statement a line; a word that starts with '#' begins a
// comment that runs to the end of the line:
//   channels NAME x9                      names of channels 0-8, used by patterns
//   patterns N                            patterns 0..N-1 are stored
//   order BYTE...                         order list in hex; the rest of 51 is 00
//   instrument NUMBER NAME                an instrument record, then its lines:
//     op1|op2 FIELD=VALUE... [FLAG...]    mult level ksl attack decay sustain
//                                         release wave; flags sustained vibrato
//                                         tremolo ksr
//     feedback=N connection=fm|additive detune=N
//   phrase NAME ITEM...                   a named run of rows
//   pattern NUMBER                        then lines CHANNEL ITEM..., appended in
//                                         order; rows not written stay empty
// Items: one row each unless noted. "." an empty row, ".N" N empty rows, "^" key
// off, a note such as A4, C#3 or Bb2 (scientific pitch: A4 is 440 Hz), "@NAME"
// an instrument change; a note, "^" or "." may carry an effect as ":HH" (hex),
// and ":HH" alone is an effect on an empty row. "NAME", "NAME+N", "NAME-N" and
// "NAME*N" (or both, "NAME-12*2") put a phrase in place, moved by N semitones and
// repeated. "|" is ignored and may mark bars.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int InstrumentCount = 128;
const int RecordSize = 12;
const int OrderOffset = 0x600;
const int OrderLength = 51;
const int PatternsOffset = 0x633;
const int PatternSize = 1152;
const int Rows = 64;
const int Channels = 9;

struct Cell {
    uint8_t note = 0;
    uint8_t effect = 0;
};

struct Song {
    std::vector<uint8_t> module;
    std::vector<std::string> channelNames;
    std::map<std::string, int> instruments;
    std::map<std::string, std::vector<std::string>> phrases;
    int patterns = 0;
    int currentInstrument = -1;
    int currentPattern = -1;
    int rowsWritten[Channels] = {};
};

std::string SourceName;
int LineNumber;

[[noreturn]] void Fail(const std::string& message)
{
    fprintf(stderr, "songc: %s:%d: %s\n", SourceName.c_str(), LineNumber, message.c_str());
    exit(1);
}

int ParseNumber(const std::string& text, int low, int high, const char* what, int base = 10)
{
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, base);
    if (text.empty() || *end != '\0' || value < low || value > high)
        Fail(std::string(what) + " '" + text + "' is not a number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return static_cast<int>(value);
}

// MidiNote - the MIDI number of a note name such as "C#3", or -1 when it is none.
int MidiNote(const std::string& name)
{
    static const int Semitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        return -1;
    int semitone = Semitone[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') {
        semitone += name[at] == '#' ? 1 : -1;
        at++;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8')
        return -1;
    return 12 * (name[at] - '0' + 1) + semitone;
}

// NoteByte - the module's note byte for a MIDI note: byte n sounds k = n - 2 at
// block k / 12, and k = 0 is C#0 (MIDI 13), so n = MIDI - 11.
uint8_t NoteByte(int midi)
{
    int n = midi - 11;
    if (n < 0x02 || n > 0x61)
        Fail("note " + std::to_string(midi) + " (MIDI) is outside C#0 to C8");
    return static_cast<uint8_t>(n);
}

// --- Instruments -----------------------------------------------------------------

void ParseOperator(Song& song, const std::vector<std::string>& words)
{
    int op = words[0] == "op1" ? 0 : 1;
    uint8_t* record = &song.module[song.currentInstrument * RecordSize];
    int mult = 1, level = 63, ksl = 0, attack = 15, decay = 0, sustain = 0, release = 0, wave = 0;
    uint8_t flags = 0;
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& word = words[i];
        size_t equals = word.find('=');
        if (equals == std::string::npos) {
            if (word == "tremolo") flags |= 0x80;
            else if (word == "vibrato") flags |= 0x40;
            else if (word == "sustained") flags |= 0x20;
            else if (word == "ksr") flags |= 0x10;
            else Fail("unknown operator flag '" + word + "'");
            continue;
        }
        std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (key == "mult") mult = ParseNumber(value, 0, 15, "mult");
        else if (key == "level") level = ParseNumber(value, 0, 63, "level");
        else if (key == "ksl") ksl = ParseNumber(value, 0, 3, "ksl");
        else if (key == "attack") attack = ParseNumber(value, 0, 15, "attack");
        else if (key == "decay") decay = ParseNumber(value, 0, 15, "decay");
        else if (key == "sustain") sustain = ParseNumber(value, 0, 15, "sustain");
        else if (key == "release") release = ParseNumber(value, 0, 15, "release");
        else if (key == "wave") wave = ParseNumber(value, 0, 3, "wave");
        else Fail("unknown operator field '" + key + "'");
    }
    record[0 + op] = static_cast<uint8_t>(flags | mult);
    record[2 + op] = static_cast<uint8_t>(ksl << 6 | level);
    record[4 + op] = static_cast<uint8_t>(attack << 4 | decay);
    record[6 + op] = static_cast<uint8_t>(sustain << 4 | release);
    record[9 + op] = static_cast<uint8_t>(wave);
}

void ParseChannelSettings(Song& song, const std::vector<std::string>& words)
{
    uint8_t* record = &song.module[song.currentInstrument * RecordSize];
    for (const std::string& word : words) {
        size_t equals = word.find('=');
        std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (key == "feedback")
            record[8] = static_cast<uint8_t>((record[8] & 1) | ParseNumber(value, 0, 7, "feedback") << 1);
        else if (key == "connection" && (value == "fm" || value == "additive"))
            record[8] = static_cast<uint8_t>((record[8] & 0x0E) | (value == "additive"));
        else if (key == "detune")
            record[11] = static_cast<uint8_t>(ParseNumber(value, 0, 15, "detune") << 4);
        else
            Fail("unknown instrument setting '" + word + "'");
    }
}

// --- Patterns --------------------------------------------------------------------

// ExpandItems - the rows a list of items stands for, phrases put in place.
void ExpandItems(const Song& song, const std::vector<std::string>& items, int transpose, std::vector<std::string>& rows,
                 int depth = 0)
{
    if (depth > 8)
        Fail("phrases name each other in a circle");
    for (const std::string& item : items) {
        if (item == "|")
            continue;
        if (item.size() > 1 && item[0] == '.' && isdigit(static_cast<unsigned char>(item[1]))) {
            int count = ParseNumber(item.substr(1), 1, Rows, "row count");
            rows.insert(rows.end(), count, ".");
            continue;
        }
        if (!isalpha(static_cast<unsigned char>(item[0])) || MidiNote(item.substr(0, item.find(':'))) >= 0) {
            std::string row = item;
            int midi = MidiNote(item.substr(0, item.find(':')));
            if (midi >= 0 && transpose != 0)
                row = "=" + std::to_string(midi + transpose) + item.substr(item.substr(0, item.find(':')).size());
            rows.push_back(row);
            continue;
        }
        size_t cut = item.find_first_of("+-*");
        std::string name = item.substr(0, cut);
        int shift = 0, repeat = 1;
        std::string rest = cut == std::string::npos ? "" : item.substr(cut);
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
            size_t star = rest.find('*');
            shift = ParseNumber(rest.substr(0, star), -48, 48, "transposition");
            rest = star == std::string::npos ? "" : rest.substr(star);
        }
        if (!rest.empty())
            repeat = ParseNumber(rest.substr(1), 1, Rows, "repeat count");
        auto phrase = song.phrases.find(name);
        if (phrase == song.phrases.end())
            Fail("no phrase or note '" + item + "'");
        for (int i = 0; i < repeat; i++)
            ExpandItems(song, phrase->second, transpose + shift, rows, depth + 1);
    }
}

// ParseRow - one row item as a cell. Notes moved by a phrase come as "=MIDI".
Cell ParseRow(const Song& song, const std::string& row)
{
    Cell cell;
    size_t colon = row.find(':');
    std::string head = row.substr(0, colon);
    if (colon != std::string::npos)
        cell.effect = static_cast<uint8_t>(ParseNumber(row.substr(colon + 1), 0, 255, "effect", 16));
    if (head[0] == '@') {
        if (colon != std::string::npos)
            Fail("an instrument change carries no effect");
        auto instrument = song.instruments.find(head.substr(1));
        cell.note = 0x80;
        cell.effect = static_cast<uint8_t>(instrument != song.instruments.end()
                                               ? instrument->second
                                               : ParseNumber(head.substr(1), 0, 127, "instrument"));
    } else if (head == "^") {
        cell.note = 0x7F;
    } else if (head == "." || head.empty()) {
        cell.note = 0;
    } else if (head[0] == '=') {
        cell.note = NoteByte(atoi(head.c_str() + 1));
    } else if (MidiNote(head) >= 0) {
        cell.note = NoteByte(MidiNote(head));
    } else {
        Fail("'" + row + "' is no row");
    }
    return cell;
}

void ParsePatternLine(Song& song, const std::vector<std::string>& words)
{
    int channel = -1;
    for (int c = 0; c < Channels; c++)
        if (song.channelNames.size() == Channels && song.channelNames[c] == words[0])
            channel = c;
    if (channel < 0)
        Fail("no channel named '" + words[0] + "'");
    std::vector<std::string> rows;
    ExpandItems(song, std::vector<std::string>(words.begin() + 1, words.end()), 0, rows);
    int& written = song.rowsWritten[channel];
    if (written + static_cast<int>(rows.size()) > Rows)
        Fail("channel " + words[0] + " runs past row 63 of pattern " + std::to_string(song.currentPattern));
    for (const std::string& row : rows) {
        Cell cell = ParseRow(song, row);
        size_t at = PatternsOffset + song.currentPattern * PatternSize + written * 18 + channel * 2;
        song.module[at] = cell.note;
        song.module[at + 1] = cell.effect;
        written++;
    }
}

// --- Statements --------------------------------------------------------------------

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word && word[0] != '#')
        words.push_back(word);
    return words;
}

void ParseStatement(Song& song, const std::vector<std::string>& words)
{
    const std::string& keyword = words[0];
    if (keyword == "channels") {
        if (words.size() != Channels + 1)
            Fail("channels names nine channels");
        song.channelNames.assign(words.begin() + 1, words.end());
    } else if (keyword == "patterns") {
        if (words.size() != 2 || song.patterns)
            Fail("patterns takes one count, once");
        song.patterns = ParseNumber(words[1], 1, 128, "pattern count");
        song.module.assign(PatternsOffset + song.patterns * PatternSize, 0);
    } else if (song.patterns == 0) {
        Fail("the song starts with 'patterns N'");
    } else if (keyword == "order") {
        if (words.size() > OrderLength + 1)
            Fail("the order list has 51 positions");
        for (size_t i = 1; i < words.size(); i++)
            song.module[OrderOffset + i - 1] = static_cast<uint8_t>(ParseNumber(words[i], 0, 255, "order byte", 16));
    } else if (keyword == "instrument") {
        if (words.size() != 3)
            Fail("instrument NUMBER NAME");
        song.currentInstrument = ParseNumber(words[1], 0, InstrumentCount - 1, "instrument");
        song.instruments[words[2]] = song.currentInstrument;
        song.currentPattern = -1;
    } else if (keyword == "op1" || keyword == "op2") {
        if (song.currentInstrument < 0)
            Fail(keyword + " outside an instrument");
        ParseOperator(song, words);
    } else if (keyword.rfind("feedback=", 0) == 0 || keyword.rfind("connection=", 0) == 0 ||
               keyword.rfind("detune=", 0) == 0) {
        if (song.currentInstrument < 0)
            Fail("channel settings outside an instrument");
        ParseChannelSettings(song, words);
    } else if (keyword == "phrase") {
        if (words.size() < 3 || MidiNote(words[1]) >= 0 || !isalpha(static_cast<unsigned char>(words[1][0])))
            Fail("phrase NAME ITEM..., with a name that is no note");
        song.phrases[words[1]] = std::vector<std::string>(words.begin() + 2, words.end());
    } else if (keyword == "pattern") {
        if (words.size() != 2)
            Fail("pattern NUMBER");
        song.currentPattern = ParseNumber(words[1], 0, song.patterns - 1, "pattern");
        song.currentInstrument = -1;
        for (int& rows : song.rowsWritten)
            rows = 0;
    } else if (song.currentPattern >= 0) {
        ParsePatternLine(song, words);
    } else {
        Fail("unknown statement '" + keyword + "'");
    }
}

void WriteModule(const Song& song, const char* path)
{
    FILE* file = fopen(path, "wb");
    if (!file || fwrite(song.module.data(), 1, song.module.size(), file) != song.module.size() || fclose(file) != 0) {
        fprintf(stderr, "songc: cannot write %s\n", path);
        exit(1);
    }
}

void WriteSource(const Song& song, const char* path)
{
    std::ofstream out(path);
    out << "// Generated by songc from " << SourceName << ": the intro's song, an HSC-Tracker module.\n"
        << "#include \"music/song.h\"\n\n"
        << "const uint8_t SongModule[SongModuleSize] = {";
    for (size_t i = 0; i < song.module.size(); i++)
        out << (i % 16 ? " " : "\n    ") << static_cast<int>(song.module[i]) << ",";
    out << "\n};\n";
    if (!out) {
        fprintf(stderr, "songc: cannot write %s\n", path);
        exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: songc SONG.txt OUT.hsc OUT.cpp\n");
        return 1;
    }
    SourceName = argv[1];
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "songc: cannot read %s\n", argv[1]);
        return 1;
    }
    Song song;
    std::string line;
    while (std::getline(in, line)) {
        LineNumber++;
        std::vector<std::string> words = SplitWords(line);
        if (!words.empty())
            ParseStatement(song, words);
    }
    if (song.patterns == 0)
        Fail("the song stores no patterns");
    WriteModule(song, argv[2]);
    WriteSource(song, argv[3]);
    return 0;
}
