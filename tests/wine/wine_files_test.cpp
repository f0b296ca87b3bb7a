// The Windows build's files under wine, named as a Windows user names them: a profile whose
// folder has a space and an "ä", and file names in Latin, Greek and Cyrillic letters. Every
// file must land under exactly its name and hold what the Linux build's holds: the same
// bytes for the pictures, the same frames, colours and delays for a recording (the Linux
// build may code its GIFs with cgif, whose LZW codes differ from giflib's).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/x_session.h"
#include "export/gif_decode.h"

namespace cs::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWindowsDir = CHROMASWIRLER_WINDOWS_DIR;

fs::path Utf8Path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

struct WineRun {
    ExitStatus status;
    std::string out;
    std::string err;
};

// Runs the Windows program in `folder` (a relative name is taken there, as from a command
// prompt in that folder).
WineRun RunInFolder(const fs::path& folder, const std::vector<std::string>& arguments) {
    Launch launch;
    launch.argv = {"sh",
                   "-c",
                   "cd \"$1\" && shift && exec wine \"$@\"",
                   "sh",
                   folder.string(),
                   kWindowsDir + "/chromaswirler.exe"};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.set_environment = {{"WINEPREFIX", kWindowsDir + "/wine"},
                              {"WINEDEBUG", "-all"},
                              {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
    launch.stdout_path = TemporaryPath("wine-out.txt");
    launch.stderr_path = TemporaryPath("wine-err.txt");
    ChildProcess child;
    std::string error;
    WineRun run;
    if (!child.Start(launch, error)) {
        ADD_FAILURE() << error;
        return run;
    }
    const auto status = child.WaitForExit(60000ms);
    EXPECT_TRUE(status) << "still running a minute later";
    if (status) run.status = *status;
    run.out = ReadWholeFile(launch.stdout_path);
    run.err = ReadWholeFile(launch.stderr_path);
    return run;
}

std::string LinuxFile(const std::vector<std::string>& arguments, const std::string& flag) {
    const std::string path = TemporaryPath("linux-export");
    std::string command = CHROMASWIRLER_BINARY;
    for (const std::string& argument : arguments) command += " " + argument;
    command += " " + flag + " " + path + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = ReadWholeFile(path);
    fs::remove(path);
    return bytes;
}

// Whether two GIF files show the same: size, loop, and every frame's picture, colours and delay.
bool SameRecording(const std::string& a, const std::string& b, std::string& why) {
    const testing::DecodedGif first = testing::DecodeGif(a);
    const testing::DecodedGif second = testing::DecodeGif(b);
    if (!first.ok || !second.ok) {
        why = "cannot decode: " + first.error + " / " + second.error;
        return false;
    }
    if (first.width != second.width || first.height != second.height ||
        first.loops_forever != second.loops_forever ||
        first.frames.size() != second.frames.size()) {
        why = "other size, loop or number of frames";
        return false;
    }
    for (std::size_t i = 0; i < first.frames.size(); ++i) {
        const testing::DecodedFrame& f = first.frames[i];
        const testing::DecodedFrame& g = second.frames[i];
        if (f.width != g.width || f.height != g.height || f.indices != g.indices ||
            f.colours != g.colours || f.delay != g.delay) {
            why = "frame " + std::to_string(i) + " differs";
            return false;
        }
    }
    return true;
}

class WineFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("wine")) GTEST_SKIP() << "needs wine";
        // C:\users\Test User\Bilder ä, made afresh.
        profile_ = fs::path(kWindowsDir) / "wine/drive_c/users/Test User";
        folder_ = profile_ / Utf8Path("Bilder ä");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(profile_); }

    std::set<std::string> FilesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(Utf8Name(entry.path()));
        }
        return names;
    }

    fs::path profile_;
    fs::path folder_;
};

TEST_F(WineFilesTest, EveryExportLandsUnderItsOwnNameAsTheLinuxBuildWritesIt) {
    // The same run on both systems: a fixed seed and headless, so the files are alike.
    const std::vector<std::string> run = {"--headless", "--seed",   "7",          "--frames",
                                          "3",          "Mirror:6", "Res:Medium", "Quotes:Off"};
    struct Export {
        std::string flag;
        std::vector<std::string> arguments;
    };
    const Export exports[] = {{"--png", run}, {"--gif", run}, {"--gallery", {}}};
    // As given on the command line, and the name the file must have in the folder.
    struct Name {
        std::string argument;
        std::string file;
    };
    const Name names[] = {
        {"C:\\users\\Test User\\Bilder ä\\mein bild.png", "mein bild.png"},
        {"bild_ä.png", "bild_ä.png"},
        {"Ωmega.png", "Ωmega.png"},
        {"Снимок.png", "Снимок.png"},
    };
    for (const Export& e : exports) {
        const std::string expected = LinuxFile(e.arguments, e.flag);
        ASSERT_FALSE(expected.empty()) << e.flag;
        for (const Name& name : names) {
            SCOPED_TRACE(e.flag + " " + name.argument);
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            std::vector<std::string> arguments = e.arguments;
            arguments.insert(arguments.end(), {e.flag, name.argument});
            const WineRun wine = RunInFolder(folder_, arguments);
            EXPECT_TRUE(wine.status.exited && wine.status.code == 0)
                << Describe(wine.status) << "\n"
                << wine.err;
            // Exactly one file, under its name: no "bild_?.png" or "Omega.png" beside it.
            EXPECT_EQ(FilesInFolder(), std::set<std::string>{name.file});
            const std::string written = ReadWholeFile((folder_ / Utf8Path(name.file)).string());
            if (e.flag == "--gif") {
                std::string why;
                EXPECT_TRUE(SameRecording(written, expected, why)) << why;
            } else {
                EXPECT_TRUE(written == expected) << "the file differs from the Linux build's";
            }
        }
    }
}

TEST_F(WineFilesTest, APathThatCannotBeWrittenIsNamedAsGiven) {
    // The folder is not there: the message must name it in its own letters.
    const std::string path = "C:\\users\\Test User\\Kein Ordner ä\\Снимок.png";
    const WineRun wine =
        RunInFolder(folder_, {"--headless", "--frames", "1", "Quotes:Off", "--png", path});
    EXPECT_TRUE(wine.status.exited && wine.status.code == 1) << Describe(wine.status);
    EXPECT_NE(wine.err.find("cannot write " + path + ": "), std::string::npos) << wine.err;
    EXPECT_EQ(wine.out, "") << "a failed run writes no end text";
    EXPECT_TRUE(FilesInFolder().empty());
}

}  // namespace
}  // namespace cs::e2e
