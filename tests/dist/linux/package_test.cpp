// The program as installed: `cmake --install` into a prefix of its own, run there with
// the build and source trees out of sight; the Debian package's contents and lintian's
// verdict; the desktop entry and the AppStream metainfo through their validators.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/commands.h"
#include "tests/support/files.h"

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Whether this build made all that is installed: a build of some targets only (the
// sanitizers' build) has no INTRO.COM and no page to install.
bool WholeBuildMade()
{
    return std::filesystem::exists(std::string(BUILD_DIR) + "/INTRO.COM") &&
           std::filesystem::exists(std::string(BUILD_DIR) + "/web/intro.wasm");
}

// A folder under /tmp, away from the build and source trees; removed at the end.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder()
    {
        char name[] = "/tmp/peach-mint-install-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

// The value of KEY in a desktop entry.
std::string DesktopValue(const std::string& entry, const std::string& key)
{
    size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos)
        return "";
    at += key.size() + 2;
    return entry.substr(at, entry.find('\n', at) - at);
}

} // namespace

// The installed program reads nothing from where it was built: in a mount namespace
// where the build and source trees are empty, from a folder of its own, it makes the
// same pictures and trace as build/intro, and hscplay the same sound.
TEST(InstalledProgram, RunsAsTheBuildsDoWithTheBuildAndSourceTreesOutOfSight)
{
    if (!WholeBuildMade())
        GTEST_SKIP() << "INTRO.COM or the web page is not built here";
    if (RunCommand("unshare --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace to hide the build tree in (unshare --mount needs root)";
    TemporaryFolder temporary;
    ASSERT_FALSE(temporary.path.empty());
    const std::string tmp = temporary.path, prefix = tmp + "/prefix";
    std::string output;
    ASSERT_EQ(RunCapturing(Quote(CMAKE_PROGRAM) + " --install " + Quote(BUILD_DIR) + " --prefix " + Quote(prefix),
                           output), 0) << output;
    ASSERT_EQ(RunCommand("mkdir " + tmp + "/built " + tmp + "/installed && cp " + Quote(BUILD_DIR) + "/song.hsc " + tmp),
              0);

    const std::string run = " --headless --seed 1 --key 5 --shot 1:prompt.png --shot 6:logo.png --trace run.trace"
                            " && hscplay " + tmp + "/song.hsc --seconds 2 --wav song.wav";
    ASSERT_EQ(RunCapturing("cd " + tmp + "/built && export PATH=" + Quote(BUILD_DIR) + ":$PATH && intro" + run, output), 0)
        << output;
    const std::string hide = "mount -t tmpfs none " + Quote(BUILD_DIR) + " && mount -t tmpfs none " +
                             Quote(SOURCE_DIR) + " && test ! -e " + Quote(std::string(BUILD_DIR) + "/intro");
    ASSERT_EQ(RunCapturing("unshare --mount sh -c \"" + hide + " && cd " + tmp + "/installed && export PATH=" + prefix +
                               "/bin:$PATH && peach-mint" + run + "\"",
                           output), 0)
        << output;

    for (const char* file : {"prompt.png", "prompt.txt", "logo.png", "run.trace", "song.wav"}) {
        std::string built = ReadFile(tmp + "/built/" + file), installed = ReadFile(tmp + "/installed/" + file);
        EXPECT_FALSE(installed.empty()) << file << " is missing";
        EXPECT_TRUE(installed == built) << file << " differs from the build's";
    }
    // The DOS program and the page, as built.
    for (const char* file : {"INTRO.COM", "web/intro.wasm", "web/index.html"})
        EXPECT_TRUE(ReadFile(prefix + "/share/peach-mint/" + file) == ReadFile(std::string(BUILD_DIR) + "/" + file))
            << file << " is not installed as built";
    // Its messages carry the name it was installed under.
    EXPECT_EQ(RunCapturing(Quote(prefix + "/bin/peach-mint") + " --seed x", output), 2);
    EXPECT_EQ(output.rfind("peach-mint: --seed 'x'", 0), 0u) << output;
}

// The package holds every file where Debian looks for it, owned by root, the
// programs stripped and the man pages compressed, with the libraries it needs as
// dpkg-shlibdeps found them; lintian finds no error in it.
TEST(DebianPackage, HoldsTheProgramsAndTheirFilesAsDebianWantsThem)
{
    if (!WholeBuildMade())
        GTEST_SKIP() << "INTRO.COM or the web page is not built here";
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "lintian", "file"})
        if (!ToolFound(tool))
            GTEST_SKIP() << tool << " is not installed";
    std::string dir = ScratchDir("debian_package"), output;
    ASSERT_EQ(RunCapturing("cd " + dir + " && " + Quote(CPACK_PROGRAM) + " -G DEB --config " + Quote(BUILD_DIR) +
                               "/CPackConfig.cmake -B " + dir + "/work -D CPACK_PEACH_MINT_RELEASE_DIR=" + dir +
                               "/release",
                           output), 0)
        << output;
    std::string names = CommandOutput("ls " + dir + "/release");
    ASSERT_EQ(names.rfind("peach-mint_", 0), 0u) << names;
    ASSERT_NE(names.find("-1_amd64.deb\n"), std::string::npos) << names;
    const std::string deb = dir + "/release/" + names.substr(0, names.find('\n'));

    // Path, then the mode it must have.
    const std::pair<const char*, const char*> files[] = {
        {"./usr/bin/peach-mint", "-rwxr-xr-x"},
        {"./usr/bin/hscplay", "-rwxr-xr-x"},
        {"./usr/share/man/man6/peach-mint.6.gz", "-rw-r--r--"},
        {"./usr/share/man/man1/hscplay.1.gz", "-rw-r--r--"},
        {"./usr/share/applications/peach-mint.desktop", "-rw-r--r--"},
        {"./usr/share/metainfo/org.example.peachmint.metainfo.xml", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/scalable/apps/peach-mint.svg", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/16x16/apps/peach-mint.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/48x48/apps/peach-mint.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/256x256/apps/peach-mint.png", "-rw-r--r--"},
        {"./usr/share/peach-mint/INTRO.COM", "-rw-r--r--"},
        {"./usr/share/peach-mint/web/index.html", "-rw-r--r--"},
        {"./usr/share/peach-mint/web/intro.wasm", "-rw-r--r--"},
        {"./usr/share/doc/peach-mint/copyright", "-rw-r--r--"},
        {"./usr/share/doc/peach-mint/changelog.Debian.gz", "-rw-r--r--"},
    };
    std::string contents = CommandOutput("dpkg-deb -c " + deb);
    for (const auto& file : files) {
        size_t end = contents.find(std::string(" ") + file.first + "\n");
        ASSERT_NE(end, std::string::npos) << file.first << " is not in the package:\n" << contents;
        size_t line = contents.rfind('\n', end) + 1;
        EXPECT_EQ(contents.substr(line, 10), file.second) << file.first;
    }
    std::istringstream lines(contents);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string mode, owner;
        fields >> mode >> owner;
        EXPECT_EQ(owner, "root/root") << line;
    }

    std::string depends = CommandOutput("dpkg-deb -f " + deb + " Depends");
    for (const char* library : {"libsdl2-2.0-0", "libadplug", "libpng16-16", "libc6"})
        EXPECT_NE(depends.find(library), std::string::npos) << "no " << library << " in Depends: " << depends;

    ASSERT_EQ(RunCommand("dpkg-deb -x " + deb + " " + dir + "/root"), 0);
    for (const char* program : {"peach-mint", "hscplay"}) {
        std::string kind = CommandOutput("file -b " + dir + "/root/usr/bin/" + program);
        EXPECT_NE(kind.find(", stripped"), std::string::npos) << program << ": " << kind;
    }
    for (const char* page : {"man6/peach-mint.6.gz", "man1/hscplay.1.gz"})
        EXPECT_EQ(RunCommand("gzip -t " + dir + "/root/usr/share/man/" + page), 0) << page;
    // What the desktop entry starts and shows is in the package under those names.
    std::string entry = ReadFile(dir + "/root/usr/share/applications/peach-mint.desktop");
    EXPECT_TRUE(std::filesystem::exists(dir + "/root/usr/bin/" + DesktopValue(entry, "Exec")));
    EXPECT_TRUE(std::filesystem::exists(dir + "/root/usr/share/icons/hicolor/scalable/apps/" +
                                        DesktopValue(entry, "Icon") + ".svg"));

    std::string verdict = CommandOutput("lintian " + deb);
    EXPECT_EQ(verdict.find("E: "), std::string::npos) << verdict;
}

// The desktop entry and the metainfo as their own validators see them (no network:
// the screenshots' addresses are not fetched).
TEST(DesktopFiles, PassTheirValidators)
{
    for (const char* tool : {"desktop-file-validate", "appstreamcli"})
        if (!ToolFound(tool))
            GTEST_SKIP() << tool << " is not installed";
    std::string output;
    EXPECT_EQ(RunCapturing("desktop-file-validate " + Quote(SOURCE_DIR) + "/dist/linux/peach-mint.desktop", output), 0)
        << output;
    EXPECT_EQ(output, "");
    EXPECT_EQ(RunCapturing("appstreamcli validate --no-net --pedantic " + Quote(BUILD_DIR) +
                               "/dist/linux/org.example.peachmint.metainfo.xml",
                           output), 0)
        << output;
}
