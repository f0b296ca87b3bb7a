// The program in a real SDL window on an X server of the test's own: keys typed into the
// window, what the window shows read back, and how the run ends (space bar, window closed,
// SIGINT, SIGTERM).
//
// The runs show mirror mode 9 of one pattern, which draws the source field itself, unmoved:
// every frame of it has the same colour indices, which a headless run exports beforehand.
// Whatever the palette does, a window that shows that pattern shows each of those indices in
// one colour, and any other picture does not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/window_pictures.h"
#include "e2e/x_session.h"
#include "export/gif_decode.h"
#include "export/mp4_encoder.h"
#include "export/png_compressed.h"
#include "export/webp_encoder.h"
#include "run_command.h"

namespace cs::e2e {
namespace {

constexpr const char* kPattern = "Pattern:3";
constexpr const char* kBanner = "Chromaswirler v5\n\n";  // with Quotes:Off, all that is written

WindowPicture Graphics(const Screenshot& shot) {
    return PictureInWindow(shot, cs::kScreenWidth, cs::kScreenHeight);
}
WindowPicture Text(const Screenshot& shot) {
    return PictureInWindow(shot, 640, 400);
}

// The configuration screen: the text look, and the frame line of its second row, 79
// characters of double bars in one colour.
bool IsConfigurationScreen(const Screenshot& shot) {
    const WindowPicture text = Text(shot);
    return LooksLikeTextScreen(text) && LongestLitRun(text, 16, 31) >= 600;
}

// The pattern list with pattern 0 on or off: "Pattern 0:1  Pattern 1:1 ..." on the top row,
// the flag of pattern 0 in column 10 drawn as the "1" of "Pattern 1" (column 21) or as the
// "0" of "Pattern 0" (column 8).
bool IsPatternList(const Screenshot& shot, bool pattern_0_on) {
    const WindowPicture text = Text(shot);
    if (!LooksLikeTextScreen(text)) return false;
    const CellMask p = Cell(text, 0, 0);
    const CellMask zero = Cell(text, 0, 8);
    const CellMask one = Cell(text, 0, 21);
    const bool layout = p.any() && p == Cell(text, 0, 13) && zero != one;
    return layout && Cell(text, 0, 10) == (pattern_0_on ? one : zero);
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            ASSERT_TRUE(OnPath(tool))
                << tool << " is not installed, and the window tests cannot run without it "
                << "(scripts/deps.sh test installs it)";
        }
        std::string error;
        ASSERT_TRUE(screen_.Start(error)) << error;
    }

    // Starts the program in a window and waits until the window is shown.
    void StartProgram(std::optional<ProgramRun>& run, const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        // Timer 59: the pattern's time ends only when the clock's minute comes round to the
        // one before the start, so no new pattern comes in the middle of a test just because
        // the minute changed (Timer 1 ends a pattern at the next change of the minute).
        std::vector<std::string> all = {"--window", "Quotes:Off", "Timer:59"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        run.emplace(screen_, all, environment);
        ASSERT_TRUE(run->Started()) << run->StartError();
        ASSERT_NE(run->WaitForWindow(), 0u) << "no window came; stderr: " << run->Err();
    }

    // Captures until the window shows what `accept` wants; the screenshot, or a failure.
    template <class Accept>
    Screenshot WaitFor(ProgramRun& run, Accept accept, const std::string& what) {
        std::optional<Screenshot> shot = run.CaptureUntil(accept);
        EXPECT_TRUE(shot && accept(*shot))
            << "the window never showed " << what
            << (run.Process().Running() ? "" : " (the program ended; stderr: " + run.Err() + ")");
        return shot ? *shot : Screenshot{};
    }

    // What the window shows now; an empty screenshot, and a failure, if it cannot be read.
    Screenshot CaptureNow(ProgramRun& run) {
        std::optional<Screenshot> shot = run.Capture();
        EXPECT_TRUE(shot) << "the window cannot be read";
        return shot ? *shot : Screenshot{};
    }

    // Waits for the end of the run, which must be the normal one: exit code 0, the banner.
    void ExpectNormalEnd(ProgramRun& run, Milliseconds timeout = 5000ms) {
        const auto status = run.Process().WaitForExit(timeout);
        ASSERT_TRUE(status) << "the program did not end within " << timeout.count() << " ms";
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        EXPECT_EQ(run.Out(), kBanner);
        EXPECT_EQ(run.Err(), "");
    }

    VirtualScreen screen_;
};

TEST_F(WindowTest, TheTitleNamesTheWayOutAndTheTwoScreens) {
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {}));
    // As window managers read it: the UTF-8 name, and the legacy one.
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        const ToolResult name =
            RunTool({"xprop", "-id", std::to_string(run->Window()), property}, screen_.Display());
        EXPECT_NE(name.out.find("\"Chromaswirler - Space ends, O settings, P patterns\""),
                  std::string::npos)
            << property << ": " << name.out;
    }
    // The window may be gone before the key's release is sent: that is no failure.
    run->Press("space");
    ExpectNormalEnd(*run);
}

TEST_F(WindowTest, KeysOpenBothScreensAndTheSpaceBarEndsTheRun) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    // Rows 0 and 1 hold the progress bar while a cycle computes its field.
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    const auto graphics = [](const Screenshot& s) { return !LooksLikeTextScreen(Text(s)); };
    std::optional<ProgramRun> run;
    // Mode 9 pauses once a frame: with Delay 254 the frames come four a second, and what the
    // window shows first after a screen can only be the last picture, given back by the
    // screen itself (the next frame follows a quarter of a second later).
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "1", "Delay:254", "Mirror:9", kPattern}));
    WaitFor(*run, shows_pattern, "the pattern");

    ASSERT_TRUE(run->Press("O"));
    const Screenshot before = WaitFor(*run, IsConfigurationScreen, "the configuration screen");
    ASSERT_FALSE(HasFailure());
    // "Current draw delay is-254ms (0 to 255)": the last digit of the delay (column 24) is
    // not drawn as the 5 of the range (column 36), its middle digit is.
    const WindowPicture text_before = Text(before);
    EXPECT_TRUE(Cell(text_before, 2, 24).any());
    EXPECT_NE(Cell(text_before, 2, 24), Cell(text_before, 2, 36));
    EXPECT_EQ(Cell(text_before, 2, 23), Cell(text_before, 2, 36));

    ASSERT_TRUE(run->Press("2"));
    // 255 now; nothing else in the line changed.
    const Screenshot after = WaitFor(
        *run,
        [](const Screenshot& s) {
            const WindowPicture t = Text(s);
            return IsConfigurationScreen(s) && Cell(t, 2, 24) == Cell(t, 2, 36);
        },
        "the draw delay raised to 255");
    const WindowPicture text_after = Text(after);
    for (int column = 0; column < 40; ++column) {
        if (column == 24) continue;
        EXPECT_EQ(Cell(text_before, 2, column), Cell(text_after, 2, column)) << column;
    }

    ASSERT_TRUE(run->Press("space"));
    const Screenshot back = WaitFor(*run, graphics, "the graphics after the configuration screen");
    EXPECT_TRUE(shows_pattern(back)) << "not the last picture";

    ASSERT_TRUE(run->Press("P"));
    WaitFor(
        *run, [](const Screenshot& s) { return IsPatternList(s, true); }, "the pattern list");
    EXPECT_FALSE(IsConfigurationScreen(CaptureNow(*run)));
    ASSERT_TRUE(run->Press("space"));
    const Screenshot back_again = WaitFor(*run, graphics, "the graphics after the pattern list");
    EXPECT_TRUE(shows_pattern(back_again)) << "not the last picture";

    // On the display the space bar ends the program (after the frame being drawn).
    ASSERT_TRUE(run->Process().Running());
    run->Press("space");
    ExpectNormalEnd(*run);
}

TEST_F(WindowTest, ClosingTheWindowOnATextScreenEndsTheRunAndExportsTheTextPicture) {
    const std::string png = TemporaryPath("text.png");
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "2", "Mirror:9", kPattern, "--png", png}));
    ASSERT_TRUE(run->Press("O"));
    const Screenshot shot = WaitFor(*run, IsConfigurationScreen, "the configuration screen");
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(screen_.Close(run->Window())) << "the window does not take WM_DELETE_WINDOW";
    ExpectNormalEnd(*run);

    // The export is the text screen as the window showed it: lit where the window was lit.
    // (The colours of the ramp move on between the screenshot and the end.)
    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    ASSERT_EQ(exported.width, 640);
    ASSERT_EQ(exported.height, 400);
    const WindowPicture text = Text(shot);
    long differing = 0;
    for (std::size_t i = 0; i < text.rgb.size(); ++i) {
        if ((exported.indices[i] != 0) != (text.rgb[i] != 0)) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(WindowTest, ClosingTheWindowDuringALongPauseEndsTheRunPromptly) {
    const std::string png = TemporaryPath("pause.png");
    const std::string gif = TemporaryPath("pause.gif");
    std::optional<ProgramRun> run;
    // Mode 1 pauses 255 ms before every drawn line: the first frame takes some 40 s.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram(run, {"--seed", "3", "Delay:255", "Mirror:1", "--png", png, "--gif", gif}));
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    ASSERT_TRUE(screen_.Close(run->Window()));
    ExpectNormalEnd(*run);
    const double latency = MillisecondsSince(start);
    std::cout << "[ latency  ] window closed during Delay:255: ended after " << latency << " ms\n";
    RecordProperty("close_latency_ms", std::to_string(latency));

    // No frame was finished: the export is the screen as it stood, in the graphics shape.
    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    EXPECT_EQ(exported.width, cs::kScreenWidth);
    EXPECT_EQ(exported.height, cs::kScreenHeight);
    // The recording, which saw no frame either, holds that picture.
    const cs::testing::DecodedGif recording = cs::testing::DecodeGif(ReadWholeFile(gif));
    std::remove(gif.c_str());
    ASSERT_TRUE(recording.ok) << recording.error;
    ASSERT_EQ(recording.frames.size(), 1u);
    EXPECT_EQ(recording.frames[0].indices, exported.indices);
    EXPECT_EQ(recording.frames[0].colours, cs::testing::ExpectedColours(exported.registers));
}

TEST_F(WindowTest, ClosingTheWindowEndsARunWithANewPatternAfterEveryFrame) {
    // Timer:0 ends the pattern after every frame and reads no key then, so the run goes from
    // one new field to the next; closing the window still ends it at once.
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "5", "Mirror:2", "Timer:0"}));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run->Process().Running());
    const auto start = Clock::now();
    ASSERT_TRUE(screen_.Close(run->Window()));
    ExpectNormalEnd(*run, 1000ms);
    const double latency = MillisecondsSince(start);
    std::cout << "[ latency  ] window closed with Timer:0: ended after " << latency << " ms\n";
    RecordProperty("timer0_close_latency_ms", std::to_string(latency));
}

TEST_F(WindowTest, TerminationSignalsEndTheRunPromptlyWithTheBanner) {
    struct Case {
        int signal_number;
        const char* name;
        const char* delay;
        bool on_configuration_screen;
        const char* timer = "Timer:59";
    };
    const Case cases[] = {
        {SIGINT, "SIGINT", "Delay:255", false},  // in the middle of a line's pause
        {SIGTERM, "SIGTERM", "Delay:255", false},
        {SIGTERM, "SIGTERM", "Delay:0", false},  // frames as fast as the pace allows
        {SIGHUP, "SIGHUP", "Delay:255", false},  // the terminal closed
        {SIGINT, "SIGINT", "Delay:0", true},     // a text screen waiting for a key
        // A new pattern after every frame, its field computed afresh each time, and no key
        // read: a signal still ends the run at once.
        {SIGTERM, "SIGTERM", "Delay:0", false, "Timer:0"},
        {SIGINT, "SIGINT", "Delay:0", false, "Timer:0"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.name) + " with " + c.delay + " " + c.timer +
                                  (c.on_configuration_screen ? " on the configuration screen" : "");
        SCOPED_TRACE(label);
        std::optional<ProgramRun> run;
        // Mode 1 pauses before every drawn line: with Delay 255 a frame takes some 40 s.
        ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "4", c.delay, "Mirror:1", c.timer}));
        if (c.on_configuration_screen) {
            ASSERT_TRUE(run->Press("O"));
            WaitFor(*run, IsConfigurationScreen, "the configuration screen");
        } else {
            std::this_thread::sleep_for(300ms);
        }
        const auto start = Clock::now();
        run->Process().Signal(c.signal_number);
        // Well under a second: neither a 255 ms pause nor a 40 s frame is waited out.
        ExpectNormalEnd(*run, 1000ms);
        const double latency = MillisecondsSince(start);
        std::cout << "[ latency  ] " << label << ": ended after " << latency << " ms\n";
    }
}

TEST_F(WindowTest, AWindowDestroyedFromOutsideIsAWindowClosed) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string png = TemporaryPath("destroyed.png");
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "7", "Mirror:9", kPattern, "--png", png}));
    WaitFor(
        *run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field, 2); },
        "the pattern");
    // Not asked to close: destroyed, so that every later drawing call of the program fails.
    const ToolResult destroyed =
        RunTool({"xdotool", "windowclose", std::to_string(run->Window())}, screen_.Display());
    ASSERT_TRUE(destroyed.status.exited && destroyed.status.code == 0);
    ExpectNormalEnd(*run);
    EXPECT_EQ(run->Err(), "");  // no "X Error of failed request"
    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    EXPECT_EQ(exported.indices, field.indices);  // the last frame shown, mode 9 unmoved
}

TEST_F(WindowTest, ALostXServerStillGetsTheEndTextAndTheFileThenOneLineAndExitCodeOne) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string png = TemporaryPath("lost.png");
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "8", "Mirror:9", kPattern, "--png", png}));
    WaitFor(
        *run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field, 2); },
        "the pattern");
    const std::string display = screen_.Display();
    screen_.KillServer();
    const auto status = run->Process().WaitForExit(5000ms);
    ASSERT_TRUE(status) << "the program did not end when its X server died";
    EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
    EXPECT_EQ(run->Out(), kBanner);
    // One line of ours, and not libX11's "X connection to :N broken".
    EXPECT_EQ(run->Err(),
              "chromaswirler: the connection to the X server " + display + " was lost\n");
    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    EXPECT_EQ(exported.indices, field.indices);
}

TEST_F(WindowTest, ExportAfterTheDisplayIsThePictureTheWindowShowed) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string png = TemporaryPath("display.png");
    std::optional<ProgramRun> run;
    // One frame a second: between frames the picture and its registers stand still for
    // nearly a second, time enough to read the window and press the space bar under load.
    ASSERT_NO_FATAL_FAILURE(
        StartProgram(run, {"--seed", "5", "--fps", "1", "Mirror:9", kPattern, "--png", png}));
    Screenshot last = WaitFor(
        *run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field); }, "the pattern");
    ASSERT_FALSE(HasFailure());
    // Catch the next frame as it appears, and read it once its refresh is surely over: the
    // space bar then comes early in that frame's second.
    WaitFor(
        *run, [&](const Screenshot& s) { return s != last; }, "a new frame");
    std::this_thread::sleep_for(100ms);
    const std::optional<Screenshot> shown = run->Capture();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(run->Press("space"));
    ExpectNormalEnd(*run);

    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    ASSERT_EQ(exported.width, cs::kScreenWidth);
    ASSERT_EQ(exported.height, cs::kScreenHeight);
    EXPECT_EQ(exported.indices, field.indices);
    // Every pixel of the window in the colour of its index through the exported registers.
    EXPECT_EQ(ColourMismatches(Graphics(*shown), exported), 0);
}

TEST_F(WindowTest, AltEnterTogglesFullScreenAndIsNoKeyForTheProgram) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "6", "Mirror:9", kPattern}));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen_.WindowSize(run->Window(), width, height));
    const auto sized = [&](const Screenshot& s, int w, int h) {
        return s.width == w && s.height == h;
    };
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    WaitFor(*run, shows_pattern, "the pattern");

    // Full screen on the 1024 x 768 screen and back, the same pattern throughout: had the
    // Enter reached the display cycle, it would have ended it and chosen a new pattern.
    ASSERT_TRUE(run->Press("alt+Return"));
    WaitFor(
        *run, [&](const Screenshot& s) { return sized(s, 1024, 768) && shows_pattern(s); },
        "the pattern full screen");
    ASSERT_TRUE(run->Press("alt+Return"));
    WaitFor(
        *run, [&](const Screenshot& s) { return sized(s, width, height) && shows_pattern(s); },
        "the pattern in the window again");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shows_pattern(CaptureNow(*run)));

    // On the pattern list every Enter that reaches the program switches pattern 0, so each
    // toggle is checked on its own.
    ASSERT_TRUE(run->Press("P"));
    const auto list_with_0_on = [&](const Screenshot& s) { return IsPatternList(s, true); };
    WaitFor(*run, list_with_0_on, "the pattern list");
    ASSERT_TRUE(run->Press("alt+Return"));
    WaitFor(
        *run, [&](const Screenshot& s) { return sized(s, 1024, 768) && list_with_0_on(s); },
        "the pattern list full screen");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(list_with_0_on(CaptureNow(*run))) << "Alt+Enter switched pattern 0 off";
    ASSERT_TRUE(run->Press("alt+Return"));
    WaitFor(
        *run, [&](const Screenshot& s) { return sized(s, width, height) && list_with_0_on(s); },
        "the pattern list in the window again");

    // Enter alone is a key: it switches pattern 0 off.
    ASSERT_TRUE(run->Press("Return"));
    WaitFor(
        *run, [](const Screenshot& s) { return IsPatternList(s, false); },
        "pattern 0 switched off by Enter");

    ASSERT_TRUE(run->Press("space"));
    WaitFor(*run, shows_pattern, "the pattern after the pattern list");
    run->Press("space");
    ExpectNormalEnd(*run);
}

TEST_F(WindowTest, AMonitorBeyondTheOnlyOneIsOneLineAndExitCodeTwo) {
    // Xvfb has one monitor: a second one, full screen or for a window, is a wrong value that
    // only the open display shows, and nothing of the run is written.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--monitor", "1"}, {"--window", "--monitor=5"}}) {
        SCOPED_TRACE(arguments.back());
        std::vector<std::string> all = {"Quotes:Off"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        ProgramRun run(screen_, all);
        ASSERT_TRUE(run.Started()) << run.StartError();
        const auto status = run.Process().WaitForExit(5000ms);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_TRUE(status->exited && status->code == 2) << Describe(*status);
        const std::string number = arguments.back().substr(arguments.back().size() - 1);
        EXPECT_EQ(run.Err(), "chromaswirler: --monitor " + number + ": the display '" +
                                 screen_.Display() + "' has only monitor 0\n");
        EXPECT_EQ(run.Out(), "");
    }
}

TEST_F(WindowTest, FullScreenAndBackGivesTheWindowItsOwnSizeAndPlace) {
    // A window moved and sized by hand (as a window manager would), away from the default
    // size and the middle; after Alt+Enter twice it is that window again.
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "6", "Mirror:9", kPattern}));
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Place&) const = default;
    };
    const auto place = [&] {
        Place p;
        if (!screen_.WindowSize(run->Window(), p.width, p.height) ||
            !screen_.WindowPlace(run->Window(), p.x, p.y)) {
            return Place{-1, -1, -1, -1};
        }
        return p;
    };
    const auto wait_for = [&](const Place& wanted) {
        const auto deadline = Clock::now() + 5000ms;
        while (place() != wanted && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
        const Place p = place();
        return std::to_string(p.width) + "x" + std::to_string(p.height) + "+" +
               std::to_string(p.x) + "+" + std::to_string(p.y);
    };
    const Place own{37, 52, 500, 330};
    const Place full{0, 0, 1024, 768};
    const std::string id = std::to_string(run->Window());
    ASSERT_EQ(RunTool({"xdotool", "windowsize", id, "500", "330"}, screen_.Display()).status.code,
              0);
    ASSERT_EQ(RunTool({"xdotool", "windowmove", id, "37", "52"}, screen_.Display()).status.code, 0);
    ASSERT_EQ(wait_for(own), "500x330+37+52");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(run->Press("alt+Return"));
        EXPECT_EQ(wait_for(full), "1024x768+0+0");
        ASSERT_TRUE(run->Press("alt+Return"));
        EXPECT_EQ(wait_for(own), "500x330+37+52");
    }
    // The window may be gone before the key's release is sent: that is no failure.
    run->Press("space");
    ExpectNormalEnd(*run);
}

// The lines of the run's stderr that begin with `start`, without it, once `count` of them came.
std::vector<std::string> WaitForLines(ProgramRun& run, const std::string& start,
                                      std::size_t count) {
    const auto deadline = Clock::now() + 10000ms;
    std::vector<std::string> found;
    while (Clock::now() < deadline) {
        found.clear();
        const std::string err = run.Err();
        std::size_t at = 0;
        while (at < err.size()) {
            const std::size_t end = err.find('\n', at);
            if (end == std::string::npos) break;
            const std::string line = err.substr(at, end - at);
            if (line.rfind(start, 0) == 0) found.push_back(line.substr(start.size()));
            at = end + 1;
        }
        if (found.size() >= count || !run.Process().Running()) break;
        std::this_thread::sleep_for(20ms);
    }
    return found;
}

// A home of the test's own whose pictures folder, as xdg-user-dir reads it, is "Pics".
void MakeHomeWithPicturesFolder(const std::string& home) {
    for (const std::string& folder : {home, home + "/.config", home + "/Pics"}) {
        ASSERT_TRUE(::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) << folder;
    }
    std::FILE* dirs = std::fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(dirs, nullptr);
    std::fputs("XDG_PICTURES_DIR=\"$HOME/Pics\"\n", dirs);
    std::fclose(dirs);
}

TEST_F(WindowTest, PrintScreenSavesThePictureInThePicturesFolderAndIsNoKeyForTheProgram) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string home = TemporaryPath("home");
    ASSERT_NO_FATAL_FAILURE(MakeHomeWithPicturesFolder(home));
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "7", "Mirror:9", kPattern},
                                         {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}}));
    WaitFor(
        *run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field, 2); },
        "the pattern");

    // Twice, most likely within one second: the second name then gets its number.
    ASSERT_TRUE(run->Press("Print"));
    ASSERT_EQ(WaitForLines(*run, "chromaswirler: picture saved as ", 1).size(), 1u) << run->Err();
    ASSERT_TRUE(run->Press("Print"));
    const std::vector<std::string> saved =
        WaitForLines(*run, "chromaswirler: picture saved as ", 2);
    ASSERT_EQ(saved.size(), 2u) << run->Err();
    const std::regex name(std::regex_replace(home, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                          R"(/Pics/chromaswirler-[0-9]{8}-[0-9]{6}(-2)?\.png)");
    for (const std::string& path : saved) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(std::regex_match(path, name));
        platform::ShownPicture picture;
        std::string error;
        ASSERT_TRUE(cs::ReadIndexedPng(path, picture, error)) << error;
        EXPECT_EQ(picture.width, cs::kScreenWidth);
        EXPECT_EQ(picture.height, cs::kScreenHeight);
        // The pattern still: had PrintScreen reached the display cycle as a key, it would
        // have ended it and chosen a new one.
        EXPECT_EQ(picture.indices, field.indices);
    }
    EXPECT_NE(saved[0], saved[1]);

    // Shift+PrintScreen records until pressed again.
    ASSERT_TRUE(run->Press("shift+Print"));
    const std::vector<std::string> started = WaitForLines(*run, "chromaswirler: recording to ", 1);
    ASSERT_EQ(started.size(), 1u) << run->Err();
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(run->Press("shift+Print"));
    const std::vector<std::string> recorded =
        WaitForLines(*run, "chromaswirler: recording saved as ", 1);
    ASSERT_EQ(recorded.size(), 1u) << run->Err();
    EXPECT_EQ(recorded[0], started[0]);
    const cs::testing::DecodedGif gif = cs::testing::DecodeGif(ReadWholeFile(recorded[0]));
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_TRUE(gif.loops_forever);
    EXPECT_GE(gif.frames.size(), 2u);
    for (const auto& frame : gif.frames) EXPECT_EQ(frame.indices, field.indices);
    EXPECT_GE(gif.TotalDelay(), 50);  // about a second, whatever the machine's load

    // xdotool may report a failure when the window goes while it still looks at it.
    run->Press("space");
    const auto status = run->Process().WaitForExit(5000ms);
    ASSERT_TRUE(status) << "the space bar did not end the run";
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
    EXPECT_EQ(run->Out(), kBanner);
    for (const std::string& path : saved) std::remove(path.c_str());
    std::remove(recorded[0].c_str());
}

// Ctrl+S and Ctrl+Shift+S, which desktops leave to the window, do what PrintScreen and
// Shift+PrintScreen do, and neither ends the pattern as a key would.
TEST_F(WindowTest, CtrlSSavesThePictureAndCtrlShiftSRecordsAndNeitherIsAKey) {
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string home = TemporaryPath("ctrl-s-home");
    ASSERT_NO_FATAL_FAILURE(MakeHomeWithPicturesFolder(home));
    std::optional<ProgramRun> run;
    ASSERT_NO_FATAL_FAILURE(StartProgram(run, {"--seed", "7", "Mirror:9", kPattern},
                                         {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}}));
    WaitFor(
        *run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field, 2); },
        "the pattern");

    ASSERT_TRUE(run->Press("ctrl+s"));
    const std::vector<std::string> saved =
        WaitForLines(*run, "chromaswirler: picture saved as ", 1);
    ASSERT_EQ(saved.size(), 1u) << run->Err();
    platform::ShownPicture picture;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(saved[0], picture, error)) << error;
    EXPECT_EQ(picture.indices, field.indices);

    ASSERT_TRUE(run->Press("ctrl+shift+s"));
    const std::vector<std::string> started = WaitForLines(*run, "chromaswirler: recording to ", 1);
    ASSERT_EQ(started.size(), 1u) << run->Err();
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run->Press("ctrl+shift+s"));
    const std::vector<std::string> recorded =
        WaitForLines(*run, "chromaswirler: recording saved as ", 1);
    ASSERT_EQ(recorded.size(), 1u) << run->Err();
    const cs::testing::DecodedGif gif = cs::testing::DecodeGif(ReadWholeFile(recorded[0]));
    ASSERT_TRUE(gif.ok) << gif.error;
    // Still the same pattern: had a combination reached the display cycle as a key, it would
    // have ended it and chosen a new one.
    for (const auto& frame : gif.frames) EXPECT_EQ(frame.indices, field.indices);
    ASSERT_TRUE(run->Capture());
    EXPECT_TRUE(ShowsIndices(Graphics(*run->Capture()), field, 2));

    run->Press("space");
    const auto status = run->Process().WaitForExit(5000ms);
    ASSERT_TRUE(status) << "the space bar did not end the run";
    EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
    std::remove(saved[0].c_str());
    std::remove(recorded[0].c_str());
}

// --record-format gives the recording key its format: the file has the format's extension
// and reads back in an independent decoder with about the second it was recording. (One
// program a test: the virtual screen's window lookup is made for one.)
class RecordingKeyTest : public WindowTest {
  protected:
    // `reader` reads the file back; what it prints must match `expected`, whose group is
    // the file's length in `unit`s of a second.
    void RecordASecond(const std::string& format, const std::string& reader,
                       const std::string& expected, double unit) {
        const std::string home = TemporaryPath("record_home");
        ASSERT_TRUE(::mkdir(home.c_str(), 0755) == 0 || errno == EEXIST);
        std::optional<ProgramRun> run;
        // No user-dirs.dirs: the pictures folder is the home folder.
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(run, {"--seed", "7", "Mirror:9", kPattern, "--record-format", format},
                         {{"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}}));
        ASSERT_TRUE(run->Press("shift+Print"));
        const std::vector<std::string> started =
            WaitForLines(*run, "chromaswirler: recording to ", 1);
        ASSERT_EQ(started.size(), 1u) << run->Err();
        std::this_thread::sleep_for(1000ms);
        ASSERT_TRUE(run->Press("shift+Print"));
        const std::vector<std::string> recorded =
            WaitForLines(*run, "chromaswirler: recording saved as ", 1);
        ASSERT_EQ(recorded.size(), 1u) << run->Err();
        EXPECT_EQ(recorded[0], started[0]);
        EXPECT_TRUE(std::regex_match(
            recorded[0], std::regex(".*/chromaswirler-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\." + format)))
            << recorded[0];
        const auto read = cs::testing::RunCommand(reader + recorded[0]);
        EXPECT_EQ(read.exit_code, 0) << read.err;
        std::smatch length;
        ASSERT_TRUE(std::regex_match(read.out, length, std::regex(expected))) << read.out;
        // About the second between the presses, whatever the machine's load.
        const double seconds = std::stod(length[1].str()) * unit;
        EXPECT_GE(seconds, 0.5);
        EXPECT_LT(seconds, 10.0);
        run->Press("space");
        const auto status = run->Process().WaitForExit(5000ms);
        ASSERT_TRUE(status) << "the space bar did not end the run";
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        std::remove(recorded[0].c_str());
    }
};

TEST_F(RecordingKeyTest, WebP) {
    if (!WebPAvailable()) GTEST_SKIP() << "this build records no WebP";
    RecordASecond("webp",
                  std::string("/usr/bin/python3 ") + CHROMASWIRLER_SOURCE_DIR +
                      "/tests/export/pil_recording_check.py frames ",
                  R"(frames [0-9]+ loop 0\nlength ([0-9]+)\n)", 0.001);
}

TEST_F(RecordingKeyTest, Mp4) {
    if (!Mp4Available()) GTEST_SKIP() << "this build has no video";
    RecordASecond("mp4", "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 ",
                  R"(([0-9.]+)\n)", 1.0);
}

// Without any display: wrong options are reported exactly as with one (they are read before
// the display is needed), and good ones end in one line that says why there is no run.
TEST(NoDisplayTest, WrongOptionsAreReportedAndOtherwiseOneLineSaysWhy) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        const char* err;  // exactly, or nullptr for the one line about the display
    };
    const Case cases[] = {
        {{"--window", "Quotes:Off"}, 1, nullptr},
        {{"Quotes:Off"}, 1, nullptr},
        {{"Mirror:0"}, 2, "The mirrors value is incorrect\n"},
        {{"--window", "Delay:300", "Mirror:5", "Res:x"},
         2,
         "The delay value is incorrect\nThe res value is incorect\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const std::string out = TemporaryPath("nodisplay.out");
        const std::string err = TemporaryPath("nodisplay.err");
        Launch launch;
        launch.argv = {CHROMASWIRLER_BINARY};
        launch.argv.insert(launch.argv.end(), c.arguments.begin(), c.arguments.end());
        launch.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                    "SDL_VIDEODRIVER"};
        launch.stdout_path = out;
        launch.stderr_path = err;
        ChildProcess program;
        std::string error;
        const auto start = Clock::now();
        ASSERT_TRUE(program.Start(launch, error)) << error;
        const auto status = program.WaitForExit(10000ms);
        const double elapsed = MillisecondsSince(start);
        ASSERT_TRUE(status) << "the program waits for a display that is not there";
        std::cout << "[ timing   ] without a display the program ended after " << elapsed
                  << " ms\n";

        EXPECT_TRUE(status->exited && status->code == c.exit_code) << Describe(*status);
        EXPECT_EQ(ReadWholeFile(out), "");  // no banner: the run never started
        const std::string message = ReadWholeFile(err);
        if (c.err != nullptr) {
            EXPECT_EQ(message, c.err);
        } else {
            ASSERT_FALSE(message.empty());
            EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
            EXPECT_NE(message.find("no display"), std::string::npos) << message;
            EXPECT_NE(message.find("--headless"), std::string::npos) << message;
        }
        std::remove(out.c_str());
        std::remove(err.c_str());
    }
}

}  // namespace
}  // namespace cs::e2e
