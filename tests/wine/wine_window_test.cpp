// The Windows build under wine on a virtual X server: the program's window, the screensaver
// over the screen, its configuration and its preview in another program's window. What the
// windows show is checked against the Linux build's own export of the same picture.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/window_pictures.h"
#include "e2e/x_session.h"
#include "export/png_compressed.h"

namespace cs::e2e {
namespace {

const std::string kWindowsDir = CHROMASWIRLER_WINDOWS_DIR;

// The wine prefix of the Windows build, so that every run shares one warm wine server.
std::vector<std::pair<std::string, std::string>> WineEnvironment() {
    return {{"WINEPREFIX", kWindowsDir + "/wine"},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

Launch Wine(const std::string& program, const std::vector<std::string>& arguments) {
    Launch launch;
    launch.argv = {"wine", kWindowsDir + "/" + program};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    launch.set_environment = WineEnvironment();
    return launch;
}

// %APPDATA%\Chromaswirler\settings.txt inside the wine prefix.
std::filesystem::path SettingsFile() {
    const passwd* user = getpwuid(getuid());
    return std::filesystem::path(kWindowsDir) / "wine/drive_c/users" /
           (user ? user->pw_name : "root") / "AppData/Roaming/Chromaswirler/settings.txt";
}

void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << text;
}

// The field of the pattern as the Linux build exports it: mirror mode 9 shows the field.
platform::ShownPicture LinuxField(int pattern) {
    const std::string png = TemporaryPath("field.png");
    const std::string command =
        std::string(CHROMASWIRLER_BINARY) +
        " --headless Mirror:9 Static:0 Quotes:Off --frames 1 Pattern:" + std::to_string(pattern) +
        " --png " + png + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    platform::ShownPicture picture;
    std::string error;
    EXPECT_TRUE(ReadIndexedPng(png, picture, error)) << error;
    std::remove(png.c_str());
    return picture;
}

// Presses a key in the program's window. Wine may put the window into a new X window of the
// same name as it settles, and on a loaded machine xdotool now and then fails to send to one:
// the window is looked up again for each try, and the last try goes to the window with the
// keyboard focus, as a real key does.
bool PressKey(ProgramRun& run, VirtualScreen& screen, const std::string& key) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (run.WaitForWindow(5000ms) != 0 && run.Press(key)) return true;
        std::this_thread::sleep_for(100ms);
    }
    const ToolResult sent = RunTool({"xdotool", "key", key}, screen.Display());
    return sent.status.exited && sent.status.code == 0;
}

class WineWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("wine") || !OnPath("xdotool")) GTEST_SKIP() << "needs wine and xdotool";
        std::string error;
        ASSERT_TRUE(screen_.Start(error)) << error;
        // Wine's server and desktop stay on the display they started on: a fresh one on
        // this test's screen.
        StopWine();
    }
    void TearDown() override { StopWine(); }

    static void StopWine() {
        const std::string prefix = kWindowsDir + "/wine";
        const std::string command = "WINEPREFIX='" + prefix + "' wineserver -k 2>/dev/null; " +
                                    "WINEPREFIX='" + prefix + "' wineserver -w 2>/dev/null";
        std::system(command.c_str());
    }

    // Waits for the end of the run and says how long it took. The process ends within some
    // tens of milliseconds; a second is generous on a loaded machine, and far from the two
    // seconds that wine waits in vain for a window manager when a window is taken down
    // before the process ends.
    static Milliseconds TimeToEnd(ProgramRun& run, Clock::time_point since) {
        const auto status = run.Process().WaitForExit(10000ms);
        EXPECT_TRUE(status) << "still running 10 s later";
        const auto took = std::chrono::duration_cast<Milliseconds>(Clock::now() - since);
        EXPECT_LT(took, 1000ms) << "the process took " << took.count() << " ms to end";
        return took;
    }

    VirtualScreen screen_;
};

TEST_F(WineWindowTest, TheExeShowsThePictureOpensAScreenByKeyAndEndsOnTheSpaceBar) {
    const platform::ShownPicture field = LinuxField(11);
    ProgramRun run(screen_, Wine("chromaswirler.exe", {"--window", "Mirror:9", "Pattern:11",
                                                       "Static:0", "Timer:59", "Quotes:Off"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    const auto shot = run.CaptureUntil(
        [&](const Screenshot& s) { return ShowsIndices(PictureInWindow(s, 320, 200), field, 2); });
    ASSERT_TRUE(shot);
    EXPECT_TRUE(ShowsIndices(PictureInWindow(*shot, 320, 200), field, 2))
        << "the window does not show pattern 11's field";
    // Both parts of 4:3 at the window's size: a picture that fills the default window.
    EXPECT_EQ(shot->width * 3, shot->height * 4);

    ASSERT_TRUE(PressKey(run, screen_, "o"));
    const auto text = run.CaptureUntil(
        [](const Screenshot& s) { return LooksLikeTextScreen(PictureInWindow(s, 640, 400)); });
    ASSERT_TRUE(text);
    std::string why;
    EXPECT_TRUE(LooksLikeTextScreen(PictureInWindow(*text, 640, 400), &why)) << why;

    ASSERT_TRUE(PressKey(run, screen_, "space"));  // leaves the configuration screen
    run.CaptureUntil(
        [&](const Screenshot& s) { return ShowsIndices(PictureInWindow(s, 320, 200), field, 2); });
    const auto pressed = Clock::now();
    ASSERT_TRUE(PressKey(run, screen_, "space"));
    TimeToEnd(run, pressed);
    EXPECT_EQ(run.Out(), "Chromaswirler v5\n\n");
}

TEST_F(WineWindowTest, TheExeEndsWhenItsWindowIsClosed) {
    ProgramRun run(screen_, Wine("chromaswirler.exe", {"--window", "Quotes:Off", "Timer:59"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    ASSERT_TRUE(screen_.Close(run.Window()));
    TimeToEnd(run, Clock::now());
    EXPECT_EQ(run.Out(), "Chromaswirler v5\n\n");
}

// Ctrl+C in the console (wine turns SIGINT into it) ends the run as the space bar does.
TEST_F(WineWindowTest, TheExeEndsCleanlyOnCtrlCInItsConsole) {
    ProgramRun run(screen_, Wine("chromaswirler.exe", {"--window", "Quotes:Off", "Timer:59"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    run.Process().Signal(SIGINT);
    const auto status = run.Process().WaitForExit(10000ms);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
    EXPECT_EQ(run.Out(), "Chromaswirler v5\n\n");
}

// A configuration asked for by a window that is gone says so in a message box, and saves
// nothing.
TEST_F(WineWindowTest, AConfigurationForAWindowThatIsGoneSaysSoInAMessageBox) {
    WriteSettings("Mirror:3\r\n");
    ProgramRun run(screen_, Wine("chromaswirler.scr", {"/c:1"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    // The message box bears the program's name; no picture window opens.
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen_.WindowSize(run.Window(), width, height));
    EXPECT_LT(width, 640);
    EXPECT_LT(height, 400);
    RunTool({"xdotool", "key", "Return"}, screen_.Display());
    const auto status = run.Process().WaitForExit(10000ms);
    ASSERT_TRUE(status) << "the message box did not close on Enter";
    EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
    EXPECT_EQ(ReadWholeFile(SettingsFile().string()), "Mirror:3\r\n");
}

// The screensaver covers the whole screen, and each of a key and a mouse movement ends it.
TEST_F(WineWindowTest, TheScreenSaverCoversTheScreenAndEndsOnAKeyOrAMouseMove) {
    WriteSettings("Mirror:9\r\nPattern:42\r\nStatic:0\r\nTimer:59\r\n");
    const platform::ShownPicture field = LinuxField(42);
    for (const std::string ending : {"key", "mouse"}) {
        SCOPED_TRACE(ending);
        RunTool({"xdotool", "mousemove", "500", "400"}, screen_.Display());
        ProgramRun run(screen_, Wine("chromaswirler.scr", {"/s"}));
        ASSERT_TRUE(run.Started()) << run.StartError();
        ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
        int width = 0;
        int height = 0;
        ASSERT_TRUE(screen_.WindowSize(run.Window(), width, height));
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        const auto shot = run.CaptureUntil([&](const Screenshot& s) {
            return ShowsIndices(PictureInWindow(s, 320, 200), field, 2);
        });
        ASSERT_TRUE(shot);
        EXPECT_TRUE(ShowsIndices(PictureInWindow(*shot, 320, 200), field, 2));
        // A small jitter of the pointer does not end it.
        RunTool({"xdotool", "mousemove", "502", "401"}, screen_.Display());
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(run.Process().Running());
        const auto now = Clock::now();
        if (ending == "key") {
            // To the window with the keyboard focus, as a real key goes.
            RunTool({"xdotool", "key", "x"}, screen_.Display());
        } else {
            RunTool({"xdotool", "mousemove", "560", "450"}, screen_.Display());
        }
        TimeToEnd(run, now);
    }
}

// What the configuration saves is what the screensaver then shows.
TEST_F(WineWindowTest, TheConfigurationSavesWhatTheScreenSaverShows) {
    WriteSettings("Mirror:8\r\nPattern:20\r\nStatic:0\r\nTimer:59\r\nQuotes:Off\r\n");
    {
        ProgramRun run(screen_, Wine("chromaswirler.scr", {"/c"}));
        ASSERT_TRUE(run.Started()) << run.StartError();
        ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
        const auto text = run.CaptureUntil(
            [](const Screenshot& s) { return LooksLikeTextScreen(PictureInWindow(s, 640, 400)); });
        ASSERT_TRUE(text);
        ASSERT_TRUE(PressKey(run, screen_, "bracketright"));  // Mirror 8 to 9
        ASSERT_TRUE(PressKey(run, screen_, "6"));             // Pattern 20 to 21
        ASSERT_TRUE(PressKey(run, screen_, "space"));
        TimeToEnd(run, Clock::now());
    }
    const std::string saved = ReadWholeFile(SettingsFile().string());
    EXPECT_NE(saved.find("Mirror:9\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Pattern:21\r\n"), std::string::npos) << saved;

    const platform::ShownPicture field = LinuxField(21);
    ProgramRun run(screen_, Wine("chromaswirler.scr", {"/S"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    const auto shot = run.CaptureUntil(
        [&](const Screenshot& s) { return ShowsIndices(PictureInWindow(s, 320, 200), field, 2); });
    ASSERT_TRUE(shot);
    EXPECT_TRUE(ShowsIndices(PictureInWindow(*shot, 320, 200), field, 2))
        << "the screensaver does not show pattern 21 in mirror mode 9";
    RunTool({"xdotool", "key", "Escape"}, screen_.Display());
    TimeToEnd(run, Clock::now());
}

// The preview: a small host program makes a window, starts the screensaver with /p and its
// handle, checks the child window's size and destroys its window; the screensaver must end.
TEST_F(WineWindowTest, ThePreviewFillsItsHostAndEndsWithIt) {
    WriteSettings("Timer:59\r\n");
    Launch launch =
        Wine("chromaswirler_preview_host.exe", {"Z:" + kWindowsDir + "/chromaswirler.scr"});
    ProgramRun host(screen_, launch);
    ASSERT_TRUE(host.Started()) << host.StartError();
    const auto status = host.Process().WaitForExit(30000ms);
    ASSERT_TRUE(status) << host.Out();
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status) << "\n" << host.Out();
}

}  // namespace
}  // namespace cs::e2e
