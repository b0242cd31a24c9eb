// The DOSBox harness: one Xvfb and one DOSBox per run, both ended by their own
// process ids when the run is over.
#include "tests/machine/dos/dosbox_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/text_dump.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each step fills only the fields its kind reads; the others stay 0 or empty.
DosStep WaitStep(int milliseconds) { return {DosStep::Kind::Wait, milliseconds, ""}; }
DosStep KeyStep(const std::string& key) { return {DosStep::Kind::Key, 0, key}; }
DosStep ScreenshotStep() { return {DosStep::Kind::Screenshot, 0, ""}; }
DosStep AwaitGraphicsStep(int milliseconds) { return {DosStep::Kind::AwaitGraphics, milliseconds, ""}; }
DosStep AwaitTextStep(int milliseconds) { return {DosStep::Kind::AwaitText, milliseconds, ""}; }
DosStep ToggleSoundStep() { return {DosStep::Kind::ToggleSound, 0, ""}; }

static void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Asks the shell's `command -v`, which exits with 0 only when it finds the program.
static bool OnPath(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

std::string MissingDosTools()
{
    // Names are joined with ", ", so with only dosbox present this gives "Xvfb, xdotool".
    std::string missing;
    for (const char* tool : {"dosbox", "Xvfb", "xdotool"}) {
        if (!OnPath(tool))
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

// Runs xdotool with its arguments on `display`; its first line of output.
static std::string XdoTool(const std::string& display, const std::string& arguments)
{
    // The command goes through the shell, so arguments may carry a pipe, as ShowsGraphics does
    // with `tr`; DISPLAY points xdotool at the virtual display, and its error output is dropped.
    std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
    std::string output;
    // When popen fails or xdotool prints nothing, the result is empty, which callers take as "no
    // window" or "no match"; only the first line, up to 255 characters, is kept.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, pipe))
            output = line;
        pclose(pipe);
    }
    // The line ending is dropped so that a window id can be pasted straight into the next xdotool
    // command.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// Key down, 0.15 s, key up: a key sent in one go now and then never reaches the guest.
static void PressKey(const std::string& display, const std::string& key)
{
    XdoTool(display, "keydown " + key);
    Sleep(150);
    XdoTool(display, "keyup " + key);
}

static std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> files;
    // directory_iterator throws if the folder is missing; the sort gives a fixed order, since the
    // iteration order is unspecified.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string path = entry.path().string();
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

static bool Exited(pid_t pid)
{
    // With WNOHANG, waitpid returns the pid once, when it reaps the ended child; a later call no
    // longer does, so callers keep the answer in a flag rather than ask again.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

static void WriteDosText(const std::string& path, const std::vector<std::string>& lines)
{
    // Binary mode keeps the "\r\n" that DOS batch files expect from being changed on the way out.
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

// The batch: each command, then a call of END.BAT with the command's number.
// END.BAT reads the exit code through an errorlevel ladder (ascending, so the
// last true line sets the exact code; a redirection on a false `if` still creates
// its file in DOSBox, so the ladder redirects nothing), writes it to RCn.TXT and
// saves the text screen to SCREENn.BIN. CALL leaves the errorlevel as it was.
// RC has three digits from the start: every program gets a copy of the
// environment, and one that grew would take free memory from the next.
static void WriteBatch(const std::string& folder, const std::vector<std::string>& commands)
{
    std::vector<std::string> lines = {"@echo off", "set RC=000"};
    for (size_t i = 0; i < commands.size(); ++i) {
        lines.push_back(commands[i]);
        lines.push_back("call END.BAT " + std::to_string(i + 1));
    }
    // Without it the batch would end at the DOSBox prompt and the process would never exit, which
    // RunInDosBox waits for.
    lines.push_back("exit");
    WriteDosText(folder + "/RUN.BAT", lines);
    std::vector<std::string> end = {"@echo off"};
    for (int code = 0; code <= 255; ++code)
        end.push_back("if errorlevel " + std::to_string(code) + " set RC=" + std::to_string(1000 + code).substr(1));
    // %1 is the number passed by RUN.BAT, so command 2 writes SCREEN2.BIN and RC2.TXT; RC was
    // already set, so SAVESCR.COM's own exit code does not change it.
    end.push_back("SAVESCR.COM SCREEN%1.BIN");
    end.push_back("echo RC %RC% >RC%1.TXT");
    WriteDosText(folder + "/END.BAT", end);
}

static void WriteConfig(const std::string& folder, const DosRunSetup& setup)
{
    std::ofstream out(folder + "/dosbox.conf");
    // The captures folder receives both Ctrl+F5 screenshots and Ctrl+F6 sound; with no scaler and
    // no aspect correction, the window size equals the guest mode's size, which ShowsGraphics
    // relies on.
    out << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n"
        << "[dosbox]\nmachine=svga_s3\nmemsize=16\ncaptures=" << folder << "/captures\n"
        << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
        << "[cpu]\ncore=normal\ncputype=" << setup.cpuType << "\ncycles=fixed " << setup.cycles << "\n"
        << "[mixer]\nnosound=false\nrate=44100\n"
        << "[sblaster]\n" << (setup.soundCard ? "sbtype=sb16\noplmode=auto\n" : "sbtype=none\noplmode=none\n")
        << "[autoexec]\nmount c \"" << folder << "/c\"\nc:\nRUN.BAT\n";
}

// Whether DOSBox's window has the size of mode 13h: it sizes itself to the mode
// (no scaler). Watching the window rather than taking screenshots keeps keys away
// from the guest, where even the Ctrl of Ctrl+F5 would end the graphics stage.
static bool ShowsGraphics(const std::string& display, const std::string& window)
{
    // `--shell` prints WIDTH and HEIGHT on separate lines, and XdoTool keeps only the first line,
    // so `tr` joins them into one.
    return XdoTool(display, "getwindowgeometry --shell " + window + " | tr '\\n' ' '")
               .find("WIDTH=320 HEIGHT=200") != std::string::npos;
}

static bool AwaitNewCapture(const std::string& captures, size_t before, int milliseconds)
{
    // Polls every 100 ms and counts only .png files, so a sound file appearing meanwhile does not
    // count as the capture.
    for (int waited = 0; waited < milliseconds; waited += 100) {
        if (FilesEndingIn(captures, ".png").size() > before)
            return true;
        Sleep(100);
    }
    return false;
}

// Runs one step; returns a failure, or "" when it went as planned.
static std::string RunStep(const DosStep& step, const std::string& display, const std::string& window,
                           const std::string& captures)
{
    switch (step.kind) {
    case DosStep::Kind::Wait:
        Sleep(step.milliseconds);
        return "";
    case DosStep::Kind::Key:
        PressKey(display, step.key);
        return "";
    case DosStep::Kind::ToggleSound:
        PressKey(display, "ctrl+F6");
        return "";
    case DosStep::Kind::Screenshot: {
        // The count is taken before the key goes down, so any PNG added after it is the new
        // screenshot.
        size_t before = FilesEndingIn(captures, ".png").size();
        PressKey(display, "ctrl+F5");
        return AwaitNewCapture(captures, before, 5000) ? "" : "a Ctrl+F5 screenshot did not appear";
    }
    case DosStep::Kind::AwaitGraphics:
    case DosStep::Kind::AwaitText: {
        // ShowsGraphics is false when the geometry cannot be read, so AwaitText is also met while
        // xdotool gives no answer.
        bool graphics = step.kind == DosStep::Kind::AwaitGraphics;
        auto deadline = Clock::now() + std::chrono::milliseconds(step.milliseconds);
        while (Clock::now() < deadline) {
            if (ShowsGraphics(display, window) == graphics)
                return "";
            Sleep(100);
        }
        return std::string(graphics ? "no 320x200 screen" : "no screen but 320x200") + " appeared within " +
               std::to_string(step.milliseconds) + " ms";
    }
    }
    return "";
}

// Command n's end from RCn.TXT and SCREENn.BIN; false when it has none.
static bool ReadCommandEnd(const std::string& drive, size_t n, DosCommandEnd& end)
{
    // END.BAT writes a line such as "RC 003", and the stream reads 003 as 3.
    std::ifstream rc(drive + "/RC" + std::to_string(n) + ".TXT");
    std::string word;
    // A missing file or another first word means the command left no end, which stops ReadResults.
    if (!(rc >> word >> end.exitCode) || word != "RC")
        return false;
    std::ifstream screen(drive + "/SCREEN" + std::to_string(n) + ".BIN", std::ios::binary);
    // 4002 bytes: 2000 cells of two bytes each, then the cursor's 0-based column and row; a
    // shorter file leaves the cells empty but still counts the exit code.
    std::vector<unsigned char> bytes(4002);
    if (screen.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
        end.cells.resize(2000);
        for (int i = 0; i < 2000; ++i)
            end.cells[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        end.cursorColumn = bytes[4000] + 1;
        end.cursorRow = bytes[4001] + 1;
    }
    return true;
}

static void ReadResults(DosRun& run, size_t commands)
{
    // Ends are read as 1, 2, 3… and reading stops at the first missing one; `end` is reset each
    // time so one command's cells never carry into the next.
    for (DosCommandEnd end; run.ends.size() < commands && ReadCommandEnd(run.folder + "/c", run.ends.size() + 1, end);
         end = DosCommandEnd())
        run.ends.push_back(end);
    // The run's own fields are filled only when every command left an end, so a partial run keeps
    // exitCode at -1.
    if (run.ends.size() == commands && commands > 0) {
        const DosCommandEnd& last = run.ends.back();
        run.exitCode = last.exitCode;
        run.cells = last.cells;
        run.cursorColumn = last.cursorColumn;
        run.cursorRow = last.cursorRow;
    }
    // Captures are gathered whatever the outcome, so a hang's screenshot is still reported.
    run.screenshots = FilesEndingIn(run.folder + "/captures", ".png");
    run.sounds = FilesEndingIn(run.folder + "/captures", ".wav");
}

DosRun RunInDosBox(const DosRunSetup& setup)
{
    DosRun run;
    run.folder = std::string(BUILD_DIR) + "/tests/machine/dos/runs/" + setup.name;
    // Clearing the folder keeps RC, SCREEN and capture files from an earlier run of the same name
    // from being read as this run's.
    fs::remove_all(run.folder);
    fs::create_directories(run.folder + "/c");
    fs::create_directories(run.folder + "/captures");
    for (const std::string& file : setup.files)
        fs::copy_file(file, run.folder + "/c/" + fs::path(file).filename().string());
    // END.BAT calls SAVESCR.COM after every command, so it goes onto drive C: whatever the setup
    // lists.
    fs::copy_file(std::string(BUILD_DIR) + "/tests/machine/dos/SAVESCR.COM", run.folder + "/c/SAVESCR.COM");
    WriteBatch(run.folder + "/c", setup.commands);
    WriteConfig(run.folder, setup);

    VirtualDisplay xvfb;
    if (!StartDisplay(xvfb, run.folder + "/xvfb.log", "800x600x24")) {
        run.failure = "Xvfb did not start (see xvfb.log)";
        return run;
    }
    // The deadline counts from here: it covers the wait for the window, the steps and the rest of
    // the batch.
    auto deadline = Clock::now() + std::chrono::seconds(setup.timeoutSeconds);
    const std::string& display = xvfb.name;
    pid_t dosbox = StartProgram({"dosbox", "-conf", run.folder + "/dosbox.conf"},
                                {"DISPLAY=" + display, "HOME=" + run.folder, "SDL_AUDIODRIVER=dummy"},
                                run.folder + "/dosbox.log", true);
    bool ended = false;
    std::string window;
    // The loop ends once the window is found, the deadline passes or DOSBox exits; once found, it
    // still pauses 300 ms before going on.
    while (window.empty() && Clock::now() < deadline && !(ended = Exited(dosbox))) {
        window = XdoTool(display, "search --class dosbox");
        Sleep(window.empty() ? 100 : 300);
    }
    // If DOSBox exited before any window appeared, no failure is set here; the missing exit codes
    // report it later.
    if (window.empty() && !ended)
        run.failure = "the DOSBox window did not appear";
    if (!window.empty()) {
        // No window manager runs on the display: focus the window by hand. DOSBox
        // takes its hot keys (Ctrl+F6) a moment after its window appears.
        XdoTool(display, "windowfocus " + window);
        Sleep(500);
        for (const DosStep& step : setup.steps) {
            // Steps stop at the first failure or once DOSBox has ended, for instance when the
            // program exited early.
            if (!run.failure.empty() || (ended = Exited(dosbox)))
                break;
            run.failure = RunStep(step, display, window, run.folder + "/captures");
        }
    }
    while (!ended && Clock::now() < deadline)
        ended = Exited(dosbox) || (Sleep(100), false);
    if (!ended) {
        run.hung = true;
        run.failure = "hang: the run did not end within " + std::to_string(setup.timeoutSeconds) + " s" +
                      (run.failure.empty() ? "" : "; before that, " + run.failure);
        // A last Ctrl+F5 records where the hung run stood, and the second's wait gives DOSBox time
        // to write the PNG before it is stopped.
        PressKey(display, "ctrl+F5");
        Sleep(1000);
        kill(dosbox, SIGTERM);
        StopProgram(dosbox);
    }
    StopDisplay(xvfb);
    // Results come from files on disk, so they are read after both processes are gone.
    ReadResults(run, setup.commands.size());
    // An earlier failure takes precedence; otherwise the first command without an end is named,
    // for example 1 when DOSBox never reached the batch.
    if (run.failure.empty() && run.ends.size() < setup.commands.size())
        run.failure = "the batch ended without an exit code for command " + std::to_string(run.ends.size() + 1);
    return run;
}

std::string ScreenText(const std::vector<uint16_t>& cells)
{
    std::string text;
    // Row count is the cell count divided by 80, rounded up: 2000 cells give 25 rows.
    for (size_t row = 0; row * 80 < cells.size(); ++row) {
        std::string line;
        for (size_t column = 0; column < 80; ++column)
            line += static_cast<char>(cells[row * 80 + column] & 0xFF);
        // The explicit length 2 puts '\0' into the set of characters to trim; a blank row gives
        // npos, and npos + 1 wraps to 0, so the whole row is erased.
        line.erase(line.find_last_not_of(" \0", std::string::npos, 2) + 1);
        text += line + "\n";
    }
    return text;
}

std::string DosRun::Describe() const
{
    std::ostringstream out;
    out << "run folder " << folder << "\n";
    if (!failure.empty())
        out << failure << "\n";
    out << "exit codes";
    for (const DosCommandEnd& end : ends)
        out << " " << end.exitCode;
    out << ", " << screenshots.size() << " screenshots\n";
    if (!cells.empty())
        out << "text screen:\n" << ScreenText(cells) << "cursor " << cursorColumn << " " << cursorRow << "\n";
    std::ifstream log(folder + "/dosbox.log");
    std::string line, tail;
    while (std::getline(log, line))
        tail = (tail.size() > 2000 ? tail.substr(tail.size() - 2000) : tail) + line + "\n";
    out << "DOSBox log (end):\n" << tail;
    return out.str();
}

bool ReadIndexedPng(const std::string& path, IndexedImage& image)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // Only colour-mapped PNGs are accepted, since the tests compare palette indices and palette
    // entries.
    if (!(png.format & PNG_FORMAT_FLAG_COLORMAP)) {
        png_image_free(&png);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE and PNG_IMAGE_COLORMAP_SIZE, which depend on
    // it: one index byte per pixel and three bytes per palette entry.
    png.format = PNG_FORMAT_RGB_COLORMAP;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    image.palette.assign(PNG_IMAGE_COLORMAP_SIZE(png), 0);
    // Row stride 0 asks for tightly packed rows, 320 bytes per row for mode 13h.
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, image.palette.data()) != 0;
}

static uint32_t LittleEndian32(const std::vector<char>& bytes, size_t at)
{
    // Each byte goes through uint8_t so a negative char does not sign-extend; the top byte is
    // widened to uint32_t before the shift by 24.
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

int WavPeak(const std::string& path, double lastSeconds)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Walk the RIFF chunks to "data"; "fmt " before it gives the bytes per second.
    // The samples are little-endian 16-bit.
    uint32_t bytesPerSecond = 0;
    // Chunks start after the 12-byte RIFF header; each has a 4-byte id and a 4-byte size.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = LittleEndian32(bytes, at + 4);
        std::string id(&bytes[at], 4);
        if (id == "fmt " && at + 20 <= bytes.size())
            bytesPerSecond = LittleEndian32(bytes, at + 16);
        if (id == "data") {
            size_t from = at + 8;
            size_t end = std::min<size_t>(bytes.size(), from + size);
            // Rounded down to even so the tail starts on a sample; for example, 0.5 s at 176400
            // bytes per second gives 88200. With no fmt chunk before the data, or with lastSeconds
            // 0, the tail is 0 and the whole data chunk is scanned.
            size_t tail = static_cast<size_t>(lastSeconds * bytesPerSecond) & ~static_cast<size_t>(1);
            if (tail > 0 && end - from > tail)
                from = end - tail;
            int peak = 0;
            for (size_t i = from; i + 1 < end; i += 2) {
                int sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
                // Every 16-bit sample counts, whatever the channel count; abs(-32768) is 32768,
                // which fits in an int.
                peak = std::max(peak, std::abs(sample));
            }
            return peak;
        }
        // Odd-sized chunks are followed by one pad byte.
        at += 8 + size + (size & 1);
    }
    // -1 when there is no data chunk, including an empty or missing file.
    return -1;
}

bool ReadTextDump(const std::string& path, std::vector<uint16_t>& cells, int& column, int& row)
{
    TextScreen screen;
    if (!ReadTextScreen(path, screen))
        return false;
    // The dump gives the character first, then the attribute: text memory's other order.
    cells.clear();
    for (uint16_t value : screen.cells)
        cells.push_back(static_cast<uint16_t>((value >> 8) | (value & 0xFF) << 8));
    column = screen.column;
    row = screen.row;
    return true;
}
