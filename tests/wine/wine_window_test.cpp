// The Windows build under wine on a virtual X server: the program's window, the screensaver
// over the screen, its configuration and its preview in another program's window. What the
// windows show is checked against the Linux build's own export of the same picture.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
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
    // A new file, not one left read-only by a test before.
    std::filesystem::remove(SettingsFile());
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

// Ctrl+C in the console of the prompt it was started from ends the run as the space bar does,
// and the end text is written there. (A windowed program has no console of its own, so wine
// turns no SIGINT into Ctrl+C for it: the key is pressed in the prompt's console instead, as
// on Windows.)
TEST_F(WineWindowTest, TheExeEndsCleanlyOnCtrlCInItsConsole) {
    ProgramRun run(screen_, Wine("chromaswirler_console_launcher.exe",
                                 {"prompt-ctrl-c", "Z:" + kWindowsDir + "/chromaswirler.exe",
                                  "--window", "Quotes:Off", "Timer:59"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto status = run.Process().WaitForExit(60000ms);
    ASSERT_TRUE(status) << run.Out();
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
    EXPECT_EQ(run.Out(), "console: Chromaswirler v5\nconsole: \nexit: 0\n");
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

// Started as from Explorer (no console, no handles), the program shows what the user must read
// in a message box, and writes the end text nowhere; started from a prompt, it writes to the
// prompt's console. In both, the text is what it writes to a pipe, and the exit code too.
TEST_F(WineWindowTest, WithoutAConsoleWhatTheUserMustReadIsShownInABox) {
    struct Case {
        std::vector<std::string> arguments;
        enum { kNothing, kOut, kErr } shown;
    };
    const Case cases[] = {
        {{"--bogus"}, Case::kErr},
        {{"Res:Huge", "Palette:Nope"}, Case::kErr},  // every wrong option's message, in one box
        {{"--help"}, Case::kOut},
        {{"--version"}, Case::kOut},
        {{"--headless", "--frames", "1"}, Case::kNothing},  // the banner and quotation: nowhere
        {{"--headless", "--frames", "1", "--png", "C:\\no such folder\\x.png"}, Case::kErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // What it writes to a pipe, as a reference.
        ProgramRun piped(screen_, Wine("chromaswirler.exe", c.arguments));
        ASSERT_TRUE(piped.Started()) << piped.StartError();
        const auto piped_status = piped.Process().WaitForExit(30000ms);
        ASSERT_TRUE(piped_status && piped_status->exited);
        std::string text = c.shown == Case::kOut ? piped.Out() : piped.Err();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        ASSERT_TRUE(c.shown == Case::kNothing || !text.empty());

        std::vector<std::string> arguments = {"explorer",
                                              "Z:" + kWindowsDir + "/chromaswirler.exe"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun run(screen_, Wine("chromaswirler_console_launcher.exe", arguments));
        ASSERT_TRUE(run.Started()) << run.StartError();
        const auto status = run.Process().WaitForExit(60000ms);
        ASSERT_TRUE(status) << run.Out();
        const std::string box =
            c.shown == Case::kNothing ? "" : "box: Chromaswirler: " + text + "\n";
        EXPECT_EQ(run.Out(), box + "exit: " + std::to_string(piped_status->code) + "\n");
    }
}

TEST_F(WineWindowTest, FromAPromptTheTextGoesToItsConsole) {
    struct Case {
        std::vector<std::string> arguments;
        std::string console;
        int exit_code;
    };
    const Case cases[] = {
        {{"--headless", "--frames", "1", "Quotes:Off"},
         "console: Chromaswirler v5\nconsole: \n",
         0},
        {{"--bogus"}, "console: chromaswirler: unknown flag --bogus (see --help)\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> arguments = {"prompt", "Z:" + kWindowsDir + "/chromaswirler.exe"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramRun run(screen_, Wine("chromaswirler_console_launcher.exe", arguments));
        ASSERT_TRUE(run.Started()) << run.StartError();
        const auto status = run.Process().WaitForExit(60000ms);
        ASSERT_TRUE(status) << run.Out();
        EXPECT_EQ(run.Out(), c.console + "exit: " + std::to_string(c.exit_code) + "\n");
    }
}

// The snapshot keys in the window (PrintScreen, Ctrl+S, Ctrl+Shift+S) write into the Pictures
// folder that Windows names (in this prefix a link to the home folder), under the same names
// as on Linux.
TEST_F(WineWindowTest, TheSnapshotKeysWriteIntoThePicturesFolder) {
    const std::filesystem::path pictures = std::filesystem::canonical(
        std::filesystem::path(kWindowsDir) / "wine/drive_c/users" /
        (getpwuid(getuid()) ? getpwuid(getuid())->pw_name : "root") / "Pictures");
    const auto snapshots = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("chromaswirler-", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = snapshots();
    ProgramRun run(screen_, Wine("chromaswirler.exe", {"--window", "Mirror:9", "Pattern:11",
                                                       "Static:0", "Timer:59", "Quotes:Off"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(20000ms), 0u) << run.Err();
    std::this_thread::sleep_for(1000ms);
    std::vector<std::string> made;
    const auto wait_for = [&](std::size_t count) {
        for (int i = 0; i < 100; ++i) {
            made.clear();
            for (const std::string& name : snapshots()) {
                if (std::find(before.begin(), before.end(), name) == before.end()) {
                    made.push_back(name);
                }
            }
            if (made.size() >= count) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    };
    ASSERT_TRUE(PressKey(run, screen_, "Print"));
    EXPECT_TRUE(wait_for(1)) << run.Err();
    ASSERT_TRUE(PressKey(run, screen_, "ctrl+s"));
    EXPECT_TRUE(wait_for(2)) << run.Err();
    // A recording, started and stopped.
    ASSERT_TRUE(PressKey(run, screen_, "ctrl+shift+s"));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(PressKey(run, screen_, "ctrl+shift+s"));
    EXPECT_TRUE(wait_for(3)) << run.Err();
    ASSERT_TRUE(PressKey(run, screen_, "space"));
    TimeToEnd(run, Clock::now());
    int pngs = 0;
    int gifs = 0;
    for (const std::string& name : made) {
        // chromaswirler-YYYYMMDD-HHMMSS.png (-2 and on for a second one in the same second),
        // as on Linux.
        EXPECT_TRUE(
            std::regex_match(name, std::regex(R"(chromaswirler-\d{8}-\d{6}(-\d+)?\.(png|gif))")))
            << name;
        if (name.ends_with(".png")) {
            ++pngs;
            platform::ShownPicture picture;
            std::string error;
            EXPECT_TRUE(ReadIndexedPng((pictures / name).string(), picture, error)) << error;
        }
        if (name.ends_with(".gif")) ++gifs;
        std::filesystem::remove(pictures / name);
    }
    EXPECT_EQ(pngs, 2);
    EXPECT_EQ(gifs, 1);
    EXPECT_NE(run.Err().find("picture saved as C:\\users\\"), std::string::npos) << run.Err();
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

// ---- The settings file as a person edits it with Notepad.

// Waits for a window of the program (by its title) that is at least the configuration
// screen's size, or, for a message box, smaller; one of the other kind, shown before or still
// there while wine takes it down, is passed over. 0 if none comes.
unsigned long WaitForWindowOfSize(ProgramRun& run, VirtualScreen& screen, bool large) {
    const auto deadline = Clock::now() + 20000ms;
    while (Clock::now() < deadline && run.Process().Running()) {
        const ToolResult found = RunTool(
            {"xdotool", "search", "--onlyvisible", "--name", "^Chromaswirler$"}, screen.Display());
        std::istringstream ids(found.out);
        for (unsigned long window = 0; ids >> window;) {
            int width = 0;
            int height = 0;
            if (screen.WindowSize(window, width, height) &&
                (width >= 640 && height >= 400) == large) {
                return window;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

// Whether the window shows a text screen within a few seconds.
bool ShowsTextScreen(VirtualScreen& screen, unsigned long window) {
    const auto deadline = Clock::now() + 5000ms;
    while (Clock::now() < deadline) {
        const auto shot = screen.Capture(window);
        if (shot && LooksLikeTextScreen(PictureInWindow(*shot, 640, 400))) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Closes the message box that the run shows: Enter closes it.
void CloseTheMessageBox(ProgramRun& run, VirtualScreen& screen) {
    ASSERT_NE(WaitForWindowOfSize(run, screen, false), 0u) << "no message box: " << run.Err();
    RunTool({"xdotool", "key", "Return"}, screen.Display());
}

// Notepad's "Unicode" (UTF-16 LE after its mark) with blanks around the values and wrong
// lines among the good ones: the screensaver and its preview run with the good lines and the
// defaults of the wrong ones.
TEST_F(WineWindowTest, TheScreenSaverAndThePreviewRunWithTheGoodLinesOfAHandEditedFile) {
    const std::string text =
        "# mine\r\nMirror: 9\r\n\tPattern :42\r\nStatic:0\t\r\nTimer: 59\r\nPalette:bars\r\n"
        "Delay:999\r\nLPS:x\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteSettings(utf16);
    const platform::ShownPicture field = LinuxField(42);
    {
        ProgramRun run(screen_, Wine("chromaswirler.scr", {"/s"}));
        ASSERT_TRUE(run.Started()) << run.StartError();
        ASSERT_NE(run.WaitForWindow(20000ms), 0u) << "no screensaver: " << run.Err();
        const auto shot = run.CaptureUntil([&](const Screenshot& s) {
            return ShowsIndices(PictureInWindow(s, 320, 200), field, 2);
        });
        ASSERT_TRUE(shot);
        EXPECT_TRUE(ShowsIndices(PictureInWindow(*shot, 320, 200), field, 2))
            << "the screensaver does not show pattern 42 in mirror mode 9";
        RunTool({"xdotool", "key", "Escape"}, screen_.Display());
        TimeToEnd(run, Clock::now());
    }
    ProgramRun host(screen_, Wine("chromaswirler_preview_host.exe",
                                  {"Z:" + kWindowsDir + "/chromaswirler.scr"}));
    ASSERT_TRUE(host.Started()) << host.StartError();
    const auto status = host.Process().WaitForExit(30000ms);
    ASSERT_TRUE(status) << host.Out();
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status) << "\n" << host.Out();
    EXPECT_EQ(ReadWholeFile(SettingsFile().string()), utf16) << "a run that only reads wrote";
}

// The configuration says once what is wrong, then opens with the good values; what it saves
// is a correct file in the file's own form, with the user's comment, and no pattern the user
// never chose.
TEST_F(WineWindowTest, TheConfigurationNamesWrongLinesOnceThenOpensAndSavesAGoodFile) {
    WriteSettings("\xEF\xBB\xBF# mine\r\nMirror:0\r\nTimer: 59\r\nColour:3\r\n");
    {
        ProgramRun run(screen_, Wine("chromaswirler.scr", {"/c"}));
        ASSERT_TRUE(run.Started()) << run.StartError();
        ASSERT_NO_FATAL_FAILURE(CloseTheMessageBox(run, screen_));
        const unsigned long window = WaitForWindowOfSize(run, screen_, true);
        ASSERT_NE(window, 0u) << "the configuration did not open";
        ASSERT_TRUE(ShowsTextScreen(screen_, window));
        ASSERT_TRUE(PressKey(run, screen_, "space"));
        TimeToEnd(run, Clock::now());
    }
    EXPECT_EQ(ReadWholeFile(SettingsFile().string()),
              "\xEF\xBB\xBF# mine\r\nMirror:1\r\nTimer:59\r\nColour:3\r\n");
}

// A settings file marked read-only is said to be so in a message box, and stays as it was.
TEST_F(WineWindowTest, TheConfigurationSaysSoWhenTheFileIsReadOnly) {
    WriteSettings("Timer:59\r\nMirror:8\r\n");
    std::filesystem::permissions(SettingsFile(),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    ProgramRun run(screen_, Wine("chromaswirler.scr", {"/c"}));
    ASSERT_TRUE(run.Started()) << run.StartError();
    const unsigned long window = WaitForWindowOfSize(run, screen_, true);
    ASSERT_NE(window, 0u) << run.Err();
    ASSERT_TRUE(ShowsTextScreen(screen_, window));
    ASSERT_TRUE(PressKey(run, screen_, "bracketright"));  // Mirror 8 to 9
    ASSERT_TRUE(PressKey(run, screen_, "space"));
    ASSERT_NO_FATAL_FAILURE(CloseTheMessageBox(run, screen_));
    const auto status = run.Process().WaitForExit(10000ms);
    ASSERT_TRUE(status) << "the message box did not close on Enter";
    EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
    std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ReadWholeFile(SettingsFile().string()), "Timer:59\r\nMirror:8\r\n");
}

}  // namespace
}  // namespace cs::e2e
