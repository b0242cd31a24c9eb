// The QEMU harness: one QEMU per run, on a copy of the build's boot floppy set to
// run the program, ended by its process id when the run is over.
#include "tests/machine/dos/qemu/qemu_harness.h"
#include "tests/machine/dos/qemu/floppy.h"
#include "tests/support/child_process.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each step fills kind, milliseconds, key and mode in that order, with the fields it does not use
// left 0 or "".
QemuStep QemuWait(int milliseconds) { return {QemuStep::Kind::Wait, milliseconds, "", 0}; }
QemuStep QemuKey(const std::string& key) { return {QemuStep::Kind::Key, 0, key, 0}; }
QemuStep QemuScreendump() { return {QemuStep::Kind::Screendump, 0, "", 0}; }
QemuStep QemuAwaitMode(int mode, int milliseconds) { return {QemuStep::Kind::AwaitMode, milliseconds, "", mode}; }
QemuStep QemuReadScreen() { return {QemuStep::Kind::ReadScreen, 0, "", 0}; }
QemuStep QemuSampleScreens(int milliseconds) { return {QemuStep::Kind::SampleScreens, milliseconds, "", 0}; }

// QEMU's isa-debug-exit ends with status (value << 1) | 1, of which the process status keeps the
// low byte: exit code 3 gives 7, and 200 gives 401 & 0xFF = 145.
int QemuStatusFor(int value) { return (value << 1 | 1) & 0xFF; }

std::string MissingQemu()
{
    // "" when the shell finds qemu-system-i386 on the PATH, otherwise the missing tool's name for
    // the skip message.
    return system("command -v qemu-system-i386 >/dev/null 2>&1") == 0 ? "" : "qemu-system-i386";
}

static void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The human monitor on a Unix socket: a command, then its output up to the next prompt.
class Monitor {
public:
    // The Monitor owns the socket and closes it when it goes.
    ~Monitor()
    {
        if (socket_ >= 0)
            close(socket_);
    }
    // QEMU may not have made the socket yet, so this retries every 50 ms until the deadline. A
    // connection counts only once the first prompt has arrived.
    bool Connect(const std::string& path, Clock::time_point deadline)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // strcpy needs room for the terminator in sun_path, hence >=.
        if (path.size() >= sizeof address.sun_path)
            return false;
        strcpy(address.sun_path, path.c_str());
        while (Clock::now() < deadline) {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return ReadToPrompt(nullptr);
            close(socket_);
            socket_ = -1;
            Sleep(50);
        }
        return false;
    }
    // The command's output without the echo of the line; false when QEMU is gone.
    bool Command(const std::string& line, std::string* output = nullptr)
    {
        std::string text = line + "\n";
        // MSG_NOSIGNAL turns a socket QEMU has closed into a failed send rather than a SIGPIPE.
        if (socket_ < 0 || send(socket_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            return false;
        std::string reply;
        if (!ReadToPrompt(&reply))
            return false;
        // The monitor echoes the command line first. For "xp /1xb 0x449" the reply "xp /1xb
        // 0x449\r\n0000000000000449: 0x03\r\n" leaves the output "0000000000000449: 0x03\r\n".
        size_t echoEnd = reply.find("\r\n");
        if (output)
            *output = echoEnd == std::string::npos ? "" : reply.substr(echoEnd + 2);
        return true;
    }

private:
    bool ReadToPrompt(std::string* reply)
    {
        static const std::string prompt = "(qemu) ";
        std::string text;
        // Reads until the text ends in the prompt, which is then cut off. 30 s without data, or a
        // closed socket, gives false.
        while (text.size() < prompt.size() || text.compare(text.size() - prompt.size(), prompt.size(), prompt) != 0) {
            pollfd fd = {socket_, POLLIN, 0};
            char buffer[4096];
            // A screendump or a long xp on a loaded machine can take seconds.
            if (poll(&fd, 1, 30000) <= 0)
                return false;
            ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            text.append(buffer, got);
        }
        if (reply)
            *reply = text.substr(0, text.size() - prompt.size());
        return true;
    }
    int socket_ = -1;
};

// The bytes an `xp /Nxb` printed, in order.
static std::vector<uint8_t> XpBytes(const std::string& output)
{
    std::vector<uint8_t> bytes;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Lines without an address and ": " are skipped. std::stoul with base 16 takes the "0x"
        // prefix of each word.
        size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        std::istringstream words(line.substr(colon + 2));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

static bool ReadMemory(Monitor& monitor, uint32_t address, int count, std::vector<uint8_t>& bytes)
{
    std::string output;
    // For 4000 bytes at B8000h, this sends "xp /4000xb 0xb8000".
    if (!monitor.Command("xp /" + std::to_string(count) + "xb 0x" + (std::ostringstream() << std::hex << address).str(),
                         &output))
        return false;
    bytes = XpBytes(output);
    // Short or garbled output gives fewer bytes than asked, so false.
    return static_cast<int>(bytes.size()) == count;
}

static bool ReadScreen(Monitor& monitor, TextScreen& screen)
{
    std::vector<uint8_t> text, cursor;
    // The 80x25 text page is 4000 bytes at B8000h. Page 0's cursor is the BIOS data word at 450h,
    // column then row.
    if (!ReadMemory(monitor, 0xB8000, 4000, text) || !ReadMemory(monitor, 0x450, 2, cursor))
        return false;
    screen.cells.clear();
    for (int i = 0; i < 2000; i++)
        screen.cells.push_back(static_cast<uint16_t>(text[2 * i] << 8 | text[2 * i + 1]));
    // The BIOS counts from 0, and the screen from 1: column 0 becomes 1.
    screen.column = cursor[0] + 1;
    screen.row = cursor[1] + 1;
    return true;
}

static bool Exited(pid_t pid, int& status)
{
    int waited = 0;
    // With WNOHANG, a running QEMU gives 0, so false. Once reaped, it cannot be waited for again,
    // which is why callers keep `ended`. A QEMU ended by a signal gets status -1.
    if (waitpid(pid, &waited, WNOHANG) != pid)
        return false;
    status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    return true;
}

// Runs one step; returns a failure, or "" when it went as planned.
static std::string RunStep(const QemuStep& step, Monitor& monitor, QemuRun& run, pid_t qemu, int& status,
                           bool& ended)
{
    // A step that sees QEMU exit sets `ended` and `status` for RunInQemu to use.
    switch (step.kind) {
    case QemuStep::Kind::Wait:
        // Polls every 20 ms, so a QEMU that exits cuts the wait short without a failure.
        for (auto end = Clock::now() + std::chrono::milliseconds(step.milliseconds); Clock::now() < end;) {
            if ((ended = Exited(qemu, status)))
                return "";
            Sleep(20);
        }
        return "";
    case QemuStep::Kind::Key:
        return monitor.Command("sendkey " + step.key) ? "" : "sendkey " + step.key + " failed";
    case QemuStep::Kind::Screendump: {
        // Shots are numbered from 1 (shot1.ppm). The file must exist, since the monitor's output
        // is not checked.
        std::string path = run.folder + "/shot" + std::to_string(run.screendumps.size() + 1) + ".ppm";
        if (!monitor.Command("screendump " + path) || !fs::exists(path))
            return "screendump failed";
        run.screendumps.push_back(path);
        return "";
    }
    case QemuStep::Kind::AwaitMode: {
        auto deadline = Clock::now() + std::chrono::milliseconds(step.milliseconds);
        std::vector<uint8_t> mode;
        while (Clock::now() < deadline) {
            if ((ended = Exited(qemu, status)))
                return "the program ended before video mode " + std::to_string(step.mode) + " was set";
            // 449h is the BIOS data byte of the current video mode. A failed read is simply
            // retried every 50 ms until the deadline.
            if (ReadMemory(monitor, 0x449, 1, mode) && mode[0] == step.mode)
                return "";
            Sleep(50);
        }
        return "video mode " + std::to_string(step.mode) + " was not set within " + std::to_string(step.milliseconds) +
               " ms";
    }
    case QemuStep::Kind::ReadScreen: {
        TextScreen screen;
        if (!ReadScreen(monitor, screen))
            return "the text screen could not be read";
        run.screens.push_back(screen);
        return "";
    }
    case QemuStep::Kind::SampleScreens: {
        auto end = Clock::now() + std::chrono::milliseconds(step.milliseconds);
        TextScreen screen;
        // Reads as fast as the monitor answers, and keeps a screen only when its cells or cursor
        // differ from the last one kept. It stops at the time limit, when QEMU exits or when a
        // read fails, and never reports a failure.
        while (Clock::now() < end && !(ended = Exited(qemu, status)) && ReadScreen(monitor, screen)) {
            if (run.screens.empty() || run.screens.back().cells != screen.cells ||
                run.screens.back().column != screen.column || run.screens.back().row != screen.row)
                run.screens.push_back(screen);
        }
        return "";
    }
    }
    return "";
}

// The loader's report on the debug console: screen, changed vectors, exit code.
static void ReadReport(QemuRun& run)
{
    // The loader's "loader: screen" heading is followed by 26 lines, which are copied to
    // screen.txt and parsed from there. A trailing '\r' is stripped first.
    std::ifstream log(run.folder + "/debug.log");
    std::string line;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "loader: screen") {
            std::ofstream dump(run.folder + "/screen.txt");
            for (int row = 0; row < 26 && std::getline(log, line); row++)
                dump << line << "\n";
            dump.close();
            ReadTextScreen(run.folder + "/screen.txt", run.screen);
        } else if (line.rfind("loader: vectors changed:", 0) == 0) {
            // 24 is the length of "loader: vectors changed:". The rest is hex vector numbers.
            std::istringstream words(line.substr(24));
            std::string word;
            while (words >> word)
                run.changedVectors.push_back(static_cast<int>(std::stoul(word, nullptr, 16)));
        } else if (line.rfind("loader: exit ", 0) == 0) {
            // 13 and 17 are the lengths of "loader: exit " and "loader: refused: ".
            run.exitCode = std::stoi(line.substr(13));
        } else if (line.rfind("loader: refused: ", 0) == 0) {
            run.refusal = line.substr(17);
        }
    }
}

QemuRun RunInQemu(const QemuRunSetup& setup)
{
    QemuRun run;
    run.folder = std::string(BUILD_DIR) + "/tests/machine/dos/qemu/runs/" + setup.name;
    // Each run's folder is emptied first, and it gets its own copy of the build's floppy, so
    // writing the run sector leaves the shared image as built.
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    std::string image = run.folder + "/floppy.img";
    fs::copy_file(std::string(BUILD_DIR) + "/tests/machine/dos/qemu/floppy.img", image);
    if (!WriteRunSector(image, setup.command, setup.seedGiven, setup.seed)) {
        run.failure = "the run sector could not be written";
        return run;
    }
    run.wav = run.folder + "/sound.wav";
    // A socket's path must fit 108 bytes, which a deep build folder may not.
    std::string socket = "/tmp/qemu-monitor-" + std::to_string(getpid()) + "-" + setup.name + ".sock";
    auto deadline = Clock::now() + std::chrono::seconds(setup.timeoutSeconds);
    // A 486 with its FPU. -icount and -rtc clock=vm run the CPU, the timer and the
    // RTC (SeaBIOS's INT 15h wait) on one clock that counts instructions: a busy host
    // slows the whole PC rather than dropping its timer interrupts, which made the
    // probe's BIOS wait come out short about one run in six. -no-reboot turns a
    // triple fault into an end of QEMU.
    pid_t qemu = StartProgram({"qemu-system-i386", "-cpu", "486", "-icount", "shift=5", "-rtc", "clock=vm", "-m", "16", "-display", "none", "-vga", "std",
                               "-nic", "none", "-serial", "none", "-parallel", "none", "-no-reboot",
                               "-drive", "file=" + image + ",if=floppy,format=raw", "-boot", "a",
                               "-device", "isa-debug-exit", "-debugcon", "file:" + run.folder + "/debug.log",
                               "-audiodev", "wav,id=snd,path=" + run.wav, "-device", "adlib,audiodev=snd",
                               "-monitor", "unix:" + socket + ",server=on,wait=off"},
                              {}, run.folder + "/qemu.log");
    Monitor monitor;
    int status = -1;
    bool ended = false;
    // A failed connect makes the step loop stop at once, yet the run still waits for QEMU to end.
    if (!monitor.Connect(socket, deadline))
        run.failure = "the QEMU monitor did not answer on " + socket;
    for (const QemuStep& step : setup.steps) {
        // The order matters: a failure or a known end skips the poll, since a reaped QEMU cannot
        // be waited for twice.
        if (!run.failure.empty() || ended || (ended = Exited(qemu, status)))
            break;
        run.failure = RunStep(step, monitor, run, qemu, status, ended);
    }
    while (!ended && Clock::now() < deadline)
        ended = Exited(qemu, status) || (Sleep(50), false);
    // A hang still takes a last screendump and text screen for Describe, keeps any earlier failure
    // in the message, then quits QEMU and stops the process.
    if (!ended) {
        run.hung = true;
        run.failure = "hang: the run did not end within " + std::to_string(setup.timeoutSeconds) + " s" +
                      (run.failure.empty() ? "" : "; before that, " + run.failure);
        QemuStep last[] = {QemuScreendump(), QemuReadScreen()};
        for (const QemuStep& step : last)
            RunStep(step, monitor, run, qemu, status, ended);
        monitor.Command("quit");
        StopProgram(qemu);
        fs::remove(socket);
        return run;
    }
    fs::remove(socket);
    run.status = status;
    ReadReport(run);
    // A step's failure is reported in place of any check on the report.
    if (!run.failure.empty())
        return run;
    // Checked in turn: a refusal, which must come with the refusal's status; no exit report; a
    // status that does not carry the exit code; and no 80x25 screen.
    if (!run.refusal.empty()) {
        run.failure = "the loader refused: " + run.refusal;
        if (status != QemuStatusFor(LoaderRefusedCode))
            run.failure += "; QEMU's exit status " + std::to_string(status) + " is not the refusal's";
    } else if (run.exitCode < 0) {
        run.failure = "QEMU ended (status " + std::to_string(status) + ") without the loader's exit report";
    } else if (status != QemuStatusFor(run.exitCode)) {
        run.failure = "QEMU's exit status " + std::to_string(status) + " does not carry exit code " +
                      std::to_string(run.exitCode);
    } else if (run.screen.cells.size() != 2000) {
        run.failure = "the loader's report has no text screen";
    }
    return run;
}

std::string QemuRun::Describe() const
{
    std::ostringstream out;
    out << "run folder " << folder << "\n";
    if (!failure.empty())
        out << failure << "\n";
    out << "exit code " << exitCode << ", QEMU status " << status << ", " << screendumps.size() << " screendumps\n";
    // Prefers the loader's reported screen, then the last one read through the monitor.
    const TextScreen* shown = screen.cells.size() == 2000 ? &screen : screens.empty() ? nullptr : &screens.back();
    if (shown) {
        out << "text screen:\n";
        for (int row = 1; row <= 25; row++)
            out << shown->Row(row) << "\n";
        out << "cursor " << shown->column << " " << shown->row << "\n";
    }
    std::ifstream log(folder + "/debug.log");
    std::string line, tail;
    // Drops the screen heading and its 26 lines, keeping the rest of the log, of which only the
    // last 2000 characters are shown.
    int screenLines = 0; // the screen's 26 lines follow its heading
    while (std::getline(log, line)) {
        if (screenLines > 0)
            --screenLines;
        else if (line.rfind("loader: screen", 0) == 0)
            screenLines = 26;
        else
            tail += line + "\n";
    }
    out << "debug console, without the screen:\n" << tail.substr(tail.size() > 2000 ? tail.size() - 2000 : 0);
    return out.str();
}

bool ReadPpm(const std::string& path, RgbImage& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    // Only binary P6 with a maximum of 255 is read.
    if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P6" || maximum != 255)
        return false;
    // Skips the single whitespace byte that ends the header before the RGB bytes, 3 per pixel.
    in.get();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(image.pixels.data()), image.pixels.size()));
}
