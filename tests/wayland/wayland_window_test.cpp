// The program on a Wayland compositor of its own (headless sway): its window's pixels read
// back by grim, keys typed by wtype, the window resized, made full screen and closed by sway,
// and the live wallpaper on every output, outputs plugged in and out, covered and uncovered.
//
// The runs show mirror mode 9 of one pattern, which draws the source field itself, unmoved:
// every frame of it has the same colour indices, which a headless run exports beforehand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/screen_size.h"
#include "e2e/window_pictures.h"
#include "export/png_compressed.h"
#include "platform/presentation.h"
#include "wayland/surface_picture.h"
#include "wayland/sway_session.h"

namespace cs::e2e {
namespace {

constexpr const char* kPattern = "Pattern:3";
constexpr const char* kBanner = "Chromaswirler v5\n\n";  // with Quotes:Off, all that is written
constexpr const char* kAppId = "chromaswirler";

WindowPicture Graphics(const Screenshot& shot) {
    return PictureInWindow(shot, cs::kScreenWidth, cs::kScreenHeight);
}
WindowPicture Text(const Screenshot& shot) {
    return PictureInWindow(shot, 640, 400);
}

// The configuration screen: the text look, and the frame line of its second row.
bool IsConfigurationScreen(const Screenshot& shot) {
    const WindowPicture text = Text(shot);
    return LooksLikeTextScreen(text) && LongestLitRun(text, 16, 31) >= 600;
}

// The pattern list: "Pattern 0:1  Pattern 1:1 ..." on the top row.
bool IsPatternList(const Screenshot& shot) {
    const WindowPicture text = Text(shot);
    if (!LooksLikeTextScreen(text)) return false;
    const CellMask p = Cell(text, 0, 0);
    return p.any() && p == Cell(text, 0, 13) && Cell(text, 0, 8) != Cell(text, 0, 21);
}

// The processor time a process has used, all its threads, in nanoseconds: the scheduler's
// own count (schedstat), exact where clock ticks would only sample.
long long CpuNanoseconds(pid_t pid) {
    long long total = 0;
    std::error_code ignored;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream in(task.path() / "schedstat");
        long long on_cpu = 0;
        if (in >> on_cpu) total += on_cpu;
    }
    return total;
}

// Whether a program listens on the Unix socket at `path`: a connection is taken. A socket's
// file is there from its bind, before its listen, when a connection is still refused.
bool Listening(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool taken =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

// The program started on the session's compositor.
class NativeRun {
  public:
    NativeRun(const SwaySession& session, const std::vector<std::string>& arguments,
              const std::vector<std::pair<std::string, std::string>>& environment = {})
        : out_path_(TemporaryPath("out")), err_path_(TemporaryPath("err")) {
        Launch launch;
        launch.argv = {CHROMASWIRLER_BINARY, "Quotes:Off", "Timer:59"};
        launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
        // The session's environment, with what the test gives in place of its values.
        for (const auto& variable : session.ClientEnvironment()) {
            const bool replaced =
                std::any_of(environment.begin(), environment.end(),
                            [&](const auto& given) { return given.first == variable.first; });
            if (!replaced) launch.set_environment.push_back(variable);
        }
        launch.set_environment.insert(launch.set_environment.end(), environment.begin(),
                                      environment.end());
        launch.unset_environment = session.ClientUnset();
        launch.unset_environment.push_back("CHROMASWIRLER_BACKEND");
        launch.unset_environment.push_back("SDL_VIDEODRIVER");
        launch.stdout_path = out_path_;
        launch.stderr_path = err_path_;
        started_ = process_.Start(launch, error_);
    }
    ~NativeRun() {
        process_.Kill();
        std::remove(out_path_.c_str());
        std::remove(err_path_.c_str());
    }

    bool Started() const { return started_; }
    const std::string& StartError() const { return error_; }
    ChildProcess& Process() { return process_; }
    std::string Out() const { return ReadWholeFile(out_path_); }
    std::string Err() const { return ReadWholeFile(err_path_); }

  private:
    std::string out_path_;
    std::string err_path_;
    ChildProcess process_;
    bool started_ = false;
    std::string error_;
};

class WaylandTest : public ::testing::Test {
  protected:
    void StartSway(int width, int height, const std::vector<std::string>& configuration = {}) {
        std::string error;
        ASSERT_TRUE(session_.Start(width, height, error, configuration)) << error;
    }

    // Screenshots of the window (where sway has it now) until `accept` takes one.
    template <class Accept>
    std::optional<Screenshot> WindowUntil(Accept accept, Milliseconds timeout = 8000ms) {
        const auto deadline = Clock::now() + timeout;
        std::optional<Screenshot> last;
        do {
            if (const auto rect = session_.WindowRect(kAppId)) {
                if (auto shot = session_.Capture(*rect)) {
                    last = std::move(shot);
                    if (accept(*last)) return last;
                }
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        return last;
    }

    template <class Accept>
    Screenshot WaitForWindow(NativeRun& run, Accept accept, const std::string& what) {
        std::optional<Screenshot> shot = WindowUntil(accept);
        EXPECT_TRUE(shot && accept(*shot))
            << "the window never showed " << what << " (it showed "
            << (shot ? std::to_string(shot->width) + " x " + std::to_string(shot->height)
                     : std::string("nothing"))
            << ")"
            << (run.Process().Running() ? "" : " (the program ended; stderr: " + run.Err() + ")");
        return shot ? *shot : Screenshot{};
    }

    template <class Accept>
    Screenshot WaitForOutput(const std::string& output, Accept accept, const std::string& what,
                             Milliseconds timeout = 8000ms) {
        const auto deadline = Clock::now() + timeout;
        std::optional<Screenshot> last;
        do {
            if (auto shot = session_.CaptureOutput(output)) {
                last = std::move(shot);
                if (accept(*last)) return *last;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        ADD_FAILURE() << "output " << output << " never showed " << what;
        return last ? *last : Screenshot{};
    }

    void ExpectNormalEnd(NativeRun& run, Milliseconds timeout = 5000ms) {
        const auto status = run.Process().WaitForExit(timeout);
        ASSERT_TRUE(status) << "the program did not end within " << timeout.count() << " ms";
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        EXPECT_EQ(run.Out(), kBanner);
        EXPECT_EQ(run.Err(), "");
    }

    SwaySession session_;
};

struct PictureCase {
    const char* name;
    int output_width, output_height;
    int output_scale;
    bool full_screen;
    // A floating window of this size (0: as sway tiles it, the whole output).
    int window_width, window_height;
    int width, height;  // the surface's size at the comparison
    // The wallpaper instead of a window: the whole output, ended by SIGTERM.
    bool wallpaper = false;
    // A second output of this scale beside the first, which the surface is not on (0: none).
    int other_output_scale = 0;
};

// Named in the test's output by its name rather than its bytes.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class WaylandPictureTest : public WaylandTest, public ::testing::WithParamInterface<PictureCase> {};

// Every pixel of the surface is the colour of the picture pixel under its centre, through the
// registers, and every pixel outside the largest centred 4:3 rectangle is black. Mirror mode
// 9 at one frame a second: the registers stand still for nearly a second after each frame,
// time enough to read the surface and press the space bar, and the export then gives the
// registers that the surface showed.
TEST_P(WaylandPictureTest, EveryPixelIsThePictureScaledOrBlack) {
    const PictureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        StartSway(c.output_width, c.output_height,
                  {"output HEADLESS-1 scale " + std::to_string(c.output_scale)}));
    if (c.other_output_scale > 0) {
        ASSERT_TRUE(session_.Command("create_output"));
        ASSERT_TRUE(
            session_.Command("output HEADLESS-2 scale " + std::to_string(c.other_output_scale)));
        ASSERT_TRUE(session_.Command("focus output HEADLESS-1"));
    }
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    const std::string png = TemporaryPath("exact.png");
    std::vector<std::string> arguments = {"--seed",   "5",      "--fps", "1",
                                          "Mirror:9", kPattern, "--png", png};
    if (c.wallpaper) {
        arguments.push_back("--wallpaper");
    } else if (!c.full_screen) {
        arguments.push_back("--window");
    }
    NativeRun run(session_, arguments);
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto showing_the_field = [&](const Screenshot& s) {
        return s.width == c.width && s.height == c.height && ShowsIndices(Graphics(s), field);
    };
    // The window where sway has it, or the wallpaper's whole output.
    const auto surface_until = [&](auto accept) {
        return c.wallpaper
                   ? std::optional<Screenshot>(WaitForOutput("HEADLESS-1", accept, "the wallpaper"))
                   : WindowUntil(accept);
    };
    if (c.window_width > 0) {
        ASSERT_TRUE(WindowUntil([](const Screenshot&) { return true; })) << run.Err();
        ASSERT_TRUE(session_.Command("[app_id=" + std::string(kAppId) +
                                     "] floating enable, resize set " +
                                     std::to_string(c.window_width) + " " +
                                     std::to_string(c.window_height) + ", move position 0 0"));
    }
    const std::optional<Screenshot> last = surface_until(showing_the_field);
    ASSERT_TRUE(last && showing_the_field(*last))
        << "the surface never showed the pattern at " << c.width << " x " << c.height
        << "; stderr: " << run.Err();
    if (!c.wallpaper) {
        EXPECT_EQ(session_.FullScreen(kAppId), c.full_screen);
    }
    // The surface read where it is now: grim reads the output as sway composited it, so each
    // picture read is one whole frame.
    std::optional<DesktopRect> rect;
    if (!c.wallpaper) {
        rect = session_.WindowRect(kAppId);
        ASSERT_TRUE(rect);
    }
    const auto read_surface = [&] {
        return c.wallpaper ? session_.CaptureOutput("HEADLESS-1") : session_.Capture(*rect);
    };
    // The end is asked for as soon as the next frame shows, nearly a second before the frame
    // after. The export is the last frame drawn; the space bar is noticed only after a
    // frame's second, so a key that comes late (a loaded machine) lets one more frame come,
    // and that one is exported. So the surface is read on until the program has ended, and
    // the last frame it showed is the one compared.
    std::optional<Screenshot> shown;
    const auto deadline = Clock::now() + 8000ms;
    do {
        shown = read_surface();
        if (shown && *shown != *last && showing_the_field(*shown)) break;
        std::this_thread::sleep_for(5ms);
    } while (Clock::now() < deadline);
    ASSERT_TRUE(shown && *shown != *last && showing_the_field(*shown)) << "no new frame came";
    if (c.wallpaper) {
        run.Process().Signal(SIGTERM);
    } else {
        ASSERT_TRUE(session_.Type({" "}));
    }
    const auto end_deadline = Clock::now() + 5000ms;
    while (run.Process().Running() && Clock::now() < end_deadline) {
        // A read that ends after the surface went (the desktop behind it, the text mode)
        // is no frame.
        if (auto s = read_surface(); s && showing_the_field(*s)) shown = std::move(s);
    }
    ExpectNormalEnd(run);

    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    ASSERT_EQ(exported.indices, field.indices);
    EXPECT_EQ(WrongPixels(*shown, ExpectedSurface(exported, shown->width, shown->height)), 0)
        << "of " << shown->width << " x " << shown->height << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WaylandPictureTest,
    ::testing::Values(
        // A window tiled over a 1600 x 1200 output: five times the picture's width, six
        // times its height, no borders.
        PictureCase{"TiledWholeMultiple", 1600, 1200, 1, false, 0, 0, 1600, 1200},
        // Floating at 1000 x 700: 933 x 700 (2.92 and 3.5 times), borders left and right.
        PictureCase{"FloatingFractional", 1024, 768, 1, false, 1000, 700, 1000, 700},
        // Full screen on a 1280 x 1024 output: 1280 x 960 (4 and 4.8 times), borders above
        // and below.
        PictureCase{"FullScreenBordersAboveAndBelow", 1280, 1024, 1, true, 0, 0, 1280, 1024},
        // An output of scale 2: the surface is 640 x 400 in the desktop's coordinates, and
        // its buffer must be the output's 1280 x 800 pixels, drawn by us, not doubled by
        // the compositor (1066 x 800 of picture, borders left and right).
        PictureCase{"FullScreenOnAnOutputOfScale2", 1280, 800, 2, true, 0, 0, 1280, 800},
        // The wallpaper on a 1024 x 768 output of scale 2: its layer surface is 512 x 384,
        // its buffer the output's pixels.
        PictureCase{"WallpaperOnAnOutputOfScale2", 1024, 768, 2, false, 0, 0, 1024, 768, true},
        // Full screen on an output of scale 1 beside one of scale 2: the buffer is the
        // output's own pixels, not twice as many for the compositor to halve.
        PictureCase{"FullScreenBesideAnOutputOfScale2", 1024, 768, 1, true, 0, 0, 1024, 768, false,
                    2}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(WaylandTest, KeysOpenBothScreensAltEnterTogglesFullScreenAndSpaceEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartSway(1024, 768));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    // Rows 0 and 1 hold the progress bar while a cycle computes its field.
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    const auto graphics = [](const Screenshot& s) { return !LooksLikeTextScreen(Text(s)); };
    NativeRun run(session_, {"--window", "--seed", "1", "Delay:254", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_TRUE(WindowUntil([](const Screenshot&) { return true; })) << run.Err();
    ASSERT_TRUE(session_.Command("[app_id=" + std::string(kAppId) +
                                 "] floating enable, resize set 640 480, move position 0 0"));
    const auto in_window = [&](const Screenshot& s) {
        return s.width == 640 && s.height == 480 && shows_pattern(s);
    };
    WaitForWindow(run, in_window, "the pattern");

    ASSERT_TRUE(session_.Type({"O"}));
    WaitForWindow(run, IsConfigurationScreen, "the configuration screen");
    ASSERT_TRUE(session_.Type({" "}));
    const Screenshot back = WaitForWindow(run, graphics, "the graphics after the configuration");
    EXPECT_TRUE(shows_pattern(back)) << "not the last picture";

    ASSERT_TRUE(session_.Type({"P"}));
    WaitForWindow(run, IsPatternList, "the pattern list");
    ASSERT_TRUE(session_.Type({" "}));
    const Screenshot back_again = WaitForWindow(run, graphics, "the graphics after the list");
    EXPECT_TRUE(shows_pattern(back_again)) << "not the last picture";

    // Full screen on the 1024 x 768 output and back, the same pattern throughout: had the
    // Enter reached the display cycle, it would have ended it and chosen a new pattern.
    ASSERT_TRUE(session_.Type({"-M", "alt", "-k", "Return", "-m", "alt"}));
    WaitForWindow(
        run,
        [&](const Screenshot& s) { return s.width == 1024 && s.height == 768 && shows_pattern(s); },
        "the pattern full screen");
    EXPECT_TRUE(session_.FullScreen(kAppId));
    ASSERT_TRUE(session_.Type({"-M", "alt", "-k", "Return", "-m", "alt"}));
    WaitForWindow(run, in_window, "the pattern in the window again");
    EXPECT_FALSE(session_.FullScreen(kAppId));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(shows_pattern(*WindowUntil([](const Screenshot&) { return true; })));

    ASSERT_TRUE(run.Process().Running());
    ASSERT_TRUE(session_.Type({" "}));
    ExpectNormalEnd(run);
}

// A held key types again after the compositor's delay, at its rate (sway: 600 ms, 25 a
// second), as the PC's keyboard did: "2" held for 1.5 s on the configuration screen raises
// the draw delay from 100 by some twenty steps, where one press would make it 101.
TEST_F(WaylandTest, AHeldKeyRepeats) {
    // Tiled over 1280 x 960: the text screen at twice its size, each character cell read
    // whole.
    ASSERT_NO_FATAL_FAILURE(StartSway(1280, 960));
    NativeRun run(session_, {"--window", "--seed", "1", "Delay:100", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_TRUE(WindowUntil([](const Screenshot&) { return true; })) << run.Err();
    ASSERT_TRUE(session_.Type({"O"}));
    // "Current draw delay is-100ms (0 to 255)": the tens digit of the delay (column 23) is
    // drawn as the "0" of the range (column 29).
    const auto tens_is_zero = [](const Screenshot& s) {
        const WindowPicture t = Text(s);
        return IsConfigurationScreen(s) && Cell(t, 2, 23).any() && Cell(t, 2, 23) == Cell(t, 2, 29);
    };
    WaitForWindow(run, tens_is_zero, "the configuration screen with the delay at 100");
    ASSERT_TRUE(session_.Type({"-P", "2", "-s", "1500", "-p", "2"}));
    WaitForWindow(
        run, [&](const Screenshot& s) { return IsConfigurationScreen(s) && !tens_is_zero(s); },
        "the delay raised by ten or more");
    ASSERT_TRUE(session_.Type({" "}));
    ASSERT_TRUE(session_.Type({" "}));
    ExpectNormalEnd(run);
}

TEST_F(WaylandTest, TheWindowFollowsItsSizeAndClosingItEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartSway(1024, 768));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    NativeRun run(session_, {"--window", "--seed", "2", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    // Tiled, it fills the output; floating, it takes each size sway gives it: 933 x 700 of
    // picture with borders left and right, then 700 x 525 with borders above and below (at
    // least twice the picture's size, so that each picture pixel is read inside its block).
    const auto sized = [&](int width, int height) {
        return [&field, width, height](const Screenshot& s) {
            return s.width == width && s.height == height && ShowsIndices(Graphics(s), field, 2);
        };
    };
    WaitForWindow(run, sized(1024, 768), "the pattern over the output");
    for (const auto& [width, height] : {std::pair{1000, 700}, std::pair{700, 760}}) {
        ASSERT_TRUE(session_.Command("[app_id=" + std::string(kAppId) +
                                     "] floating enable, resize set " + std::to_string(width) +
                                     " " + std::to_string(height) + ", move position 0 0"));
        WaitForWindow(run, sized(width, height),
                      "the pattern at " + std::to_string(width) + " x " + std::to_string(height));
    }
    ASSERT_TRUE(session_.Command("[app_id=" + std::string(kAppId) + "] kill"));
    ExpectNormalEnd(run);
}

TEST_F(WaylandTest, ALostCompositorStillGetsTheEndTextAndTheFileThenOneLineAndExitCodeOne) {
    ASSERT_NO_FATAL_FAILURE(StartSway(640, 480));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const std::string png = TemporaryPath("lost.png");
    NativeRun run(session_, {"--window", "--seed", "8", "Mirror:9", kPattern, "--png", png});
    ASSERT_TRUE(run.Started()) << run.StartError();
    WaitForWindow(
        run, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field, 2); },
        "the pattern");
    const std::string socket = session_.Socket();
    session_.KillCompositor();
    const auto status = run.Process().WaitForExit(5000ms);
    ASSERT_TRUE(status) << "the program did not end when its compositor died";
    EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
    EXPECT_EQ(run.Out(), kBanner);
    EXPECT_EQ(run.Err(),
              "chromaswirler: the connection to the Wayland compositor " + socket + " was lost\n");
    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    EXPECT_EQ(exported.indices, field.indices);
}

// The outputs of a sway nested in the test's sway are windows there: closing one unplugs
// that output, as pulling its cable does.
TEST_F(WaylandTest, TheWallpaperCoversEveryOutputFollowsThemAndEndsOnSigterm) {
    ASSERT_NO_FATAL_FAILURE(StartSway(1600, 1200));
    SwaySession nested;
    std::string error;
    ASSERT_TRUE(nested.StartNested(session_, error)) << error;
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    const auto on_nested = [&](const std::string& output, auto accept, const std::string& what) {
        const auto deadline = Clock::now() + 8000ms;
        std::optional<Screenshot> shot;
        do {
            shot = nested.CaptureOutput(output);
            if (shot && accept(*shot)) return *shot;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        ADD_FAILURE() << "output " << output << " never showed " << what;
        return shot ? *shot : Screenshot{};
    };
    NativeRun run(nested, {"--wallpaper", "--seed", "3", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_EQ(nested.Outputs(), std::vector<std::string>{"WL-1"});
    const Screenshot first = on_nested("WL-1", shows_pattern, "the wallpaper");
    // It animates: the registers flow.
    on_nested(
        "WL-1", [&](const Screenshot& s) { return s != first && shows_pattern(s); },
        "the wallpaper's next frame");

    // An output plugged in gets the wallpaper too.
    ASSERT_TRUE(nested.Command("create_output"));
    ASSERT_EQ(nested.Outputs(), (std::vector<std::string>{"WL-1", "WL-2"}));
    on_nested("WL-2", shows_pattern, "the wallpaper on the new output");
    ASSERT_TRUE(run.Process().Running());

    // Unplugged, it takes its surface with it; the run goes on, on the output that is left.
    ASSERT_TRUE(session_.Command("[title=\"wlroots - WL-2\"] kill"));
    const auto deadline = Clock::now() + 5000ms;
    while (nested.Outputs().size() != 1 && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(nested.Outputs(), std::vector<std::string>{"WL-1"});
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(run.Process().Running()) << run.Err();
    const Screenshot now = on_nested("WL-1", shows_pattern, "the wallpaper");
    on_nested(
        "WL-1", [&](const Screenshot& s) { return s != now && shows_pattern(s); },
        "the wallpaper still animating");

    run.Process().Signal(SIGTERM);
    ExpectNormalEnd(run);
}

// Started while no output is there (the only one unplugged), it waits, and the first output
// that comes gets the wallpaper.
TEST_F(WaylandTest, AWallpaperStartedWithoutOutputsTakesTheFirstThatComes) {
    ASSERT_NO_FATAL_FAILURE(StartSway(1600, 1200));
    SwaySession nested;
    std::string error;
    ASSERT_TRUE(nested.StartNested(session_, error)) << error;
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_TRUE(session_.Command("[title=\"wlroots - WL-1\"] kill"));
    const auto deadline = Clock::now() + 5000ms;
    while (!nested.Outputs().empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(nested.Outputs().empty());
    NativeRun run(nested, {"--wallpaper", "--seed", "5", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(run.Process().Running()) << run.Err();
    ASSERT_TRUE(nested.Command("create_output"));
    ASSERT_EQ(nested.Outputs(), std::vector<std::string>{"WL-2"});
    const auto until = Clock::now() + 8000ms;
    std::optional<Screenshot> shot;
    do {
        shot = nested.CaptureOutput("WL-2");
        if (shot && ShowsIndices(Graphics(*shot), field, 2)) break;
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < until);
    EXPECT_TRUE(shot && ShowsIndices(Graphics(*shot), field, 2))
        << "the output that came never showed the wallpaper";
    run.Process().Signal(SIGTERM);
    ExpectNormalEnd(run);
}

TEST_F(WaylandTest, AWallpaperAndAWindowCoveredByAFullScreenWindowCostNothing) {
    ASSERT_NO_FATAL_FAILURE(StartSway(1024, 768));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    // Sixty frames a second while it is seen, so that drawing on unseen would cost plenty.
    NativeRun wallpaper(session_,
                        {"--wallpaper", "--fps", "60", "--seed", "4", "Mirror:9", kPattern});
    ASSERT_TRUE(wallpaper.Started()) << wallpaper.StartError();
    WaitForOutput("HEADLESS-1", shows_pattern, "the wallpaper");
    // Seen, it does cost: the measure below can tell.
    const long long seen_before = CpuNanoseconds(wallpaper.Process().Pid());
    std::this_thread::sleep_for(2000ms);
    const long long seen_cost = CpuNanoseconds(wallpaper.Process().Pid()) - seen_before;
    EXPECT_GT(seen_cost, 20'000'000) << "the wallpaper drew for 2 s at sixty frames a second in "
                                     << seen_cost << " ns of processor time";

    // A window of the program under the wallpaper's cover too, tiled: both are hidden by
    // the full-screen window that comes next.
    NativeRun window(session_, {"--window", "--fps", "60", "--seed", "6", "Mirror:9", kPattern});
    ASSERT_TRUE(window.Started()) << window.StartError();
    ASSERT_TRUE(WindowUntil([&](const Screenshot& s) { return shows_pattern(s); })) << window.Err();

    // A full-screen window of another pattern over them, one frame a second.
    NativeRun cover(session_, {"--seed", "9", "--fps", "1", "Mirror:9", "Pattern:11"});
    ASSERT_TRUE(cover.Started()) << cover.StartError();
    WaitForOutput(
        "HEADLESS-1", [&](const Screenshot& s) { return !shows_pattern(s); },
        "the full-screen window over the wallpaper");
    std::this_thread::sleep_for(500ms);
    const long long before = CpuNanoseconds(wallpaper.Process().Pid());
    const long long window_before = CpuNanoseconds(window.Process().Pid());
    std::this_thread::sleep_for(8000ms);
    // Nothing drawn, nothing woken for but a look at the clock each second: a fraction of a
    // millisecond in all (a few under ThreadSanitizer, whose own thread counts too), against
    // the tens that the seen wallpaper takes in a quarter of the time.
    const long long used = CpuNanoseconds(wallpaper.Process().Pid()) - before;
    const long long window_used = CpuNanoseconds(window.Process().Pid()) - window_before;
    EXPECT_LT(used, seen_cost / 10) << "ns of processor time used by the covered wallpaper in 8 s";
    EXPECT_LT(window_used, seen_cost / 10)
        << "ns of processor time used by the covered window in 8 s";
    std::printf(
        "seen for 2 s the wallpaper used %lld ns; covered for 8 s %lld ns, the window "
        "%lld ns\n",
        seen_cost, used, window_used);

    // Uncovered, it draws again.
    cover.Process().Signal(SIGTERM);
    ExpectNormalEnd(cover);
    const Screenshot seen = WaitForOutput("HEADLESS-1", shows_pattern, "the wallpaper again");
    WaitForOutput(
        "HEADLESS-1", [&](const Screenshot& s) { return s != seen && shows_pattern(s); },
        "the wallpaper animating again");
    ASSERT_TRUE(wallpaper.Process().Running());
    wallpaper.Process().Signal(SIGTERM);
    ExpectNormalEnd(wallpaper);
    ASSERT_TRUE(window.Process().Running());
    window.Process().Signal(SIGTERM);
    ExpectNormalEnd(window);
}

// The screen-saver recipe of the README, as written but with seconds for minutes: swayidle
// starts the display through chromaswirler-saver once the seat has been idle, stops it at the
// locker's timeout and when the user comes back, and starts it again at the next idle time.
TEST_F(WaylandTest, TheSwayidleRecipeStartsAndStopsTheDisplay) {
    ASSERT_TRUE(OnPath("swayidle")) << "swayidle is not installed (scripts/deps.sh test)";
    ASSERT_NO_FATAL_FAILURE(StartSway(640, 480));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    const std::string saver = std::string(CHROMASWIRLER_BINARY) + "-saver";
    const std::string start = saver + " start Mirror:9 " + kPattern + " Timer:59";
    const std::string pid_file = session_.RuntimeDirectory() + "/chromaswirler-saver.pid";
    Launch launch;
    launch.argv = {"swayidle", "-w", "timeout",      "1", start, "resume", saver + " stop",
                   "timeout",  "4",  saver + " stop"};
    launch.set_environment = session_.ClientEnvironment();
    launch.unset_environment = session_.ClientUnset();
    launch.stderr_path = TemporaryPath("swayidle.err");
    ChildProcess idle;
    std::string error;
    ASSERT_TRUE(idle.Start(launch, error)) << error;
    const auto display_pid = [&]() -> pid_t {
        const std::string text = ReadWholeFile(pid_file);
        return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
    };
    const auto running = [&] {
        const pid_t pid = display_pid();
        return pid > 0 && ::kill(pid, 0) == 0;
    };
    const auto wait_until = [](auto condition, Milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!condition() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
        return condition();
    };

    // Idle for a second: the display comes, full screen.
    ASSERT_TRUE(wait_until(running, 5000ms)) << ReadWholeFile(launch.stderr_path);
    const pid_t first = display_pid();
    WaitForOutput("HEADLESS-1", shows_pattern, "the display after the idle time");
    // The locker's timeout stops it first (and leaves no PID file behind).
    ASSERT_TRUE(wait_until([&] { return ::kill(first, 0) != 0; }, 6000ms))
        << "the display still runs at the locker's timeout";
    EXPECT_TRUE(wait_until([&] { return ReadWholeFile(pid_file).empty(); }, 3000ms));

    // Back at the keyboard, then idle again: a new display, which the next key stops.
    ASSERT_TRUE(session_.Type({"-k", "Shift_L"}));
    ASSERT_TRUE(wait_until([&] { return running() && display_pid() != first; }, 5000ms));
    const pid_t second = display_pid();
    WaitForOutput("HEADLESS-1", shows_pattern, "the display after the second idle time");
    ASSERT_TRUE(session_.Type({"-k", "Shift_L"}));
    EXPECT_TRUE(wait_until([&] { return ::kill(second, 0) != 0; }, 3000ms))
        << "the display still runs after the user came back";
    idle.Kill();
    std::remove(launch.stderr_path.c_str());
}

// An X screensaver daemon on XWayland still gets its picture: --window-id (or --root with
// XSCREENSAVER_WINDOW) draws into its X window, which sway shows like any other.
TEST_F(WaylandTest, AnXWindowOnXwaylandIsStillAHostWindow) {
    ASSERT_TRUE(OnPath("Xwayland")) << "Xwayland is not installed (scripts/deps.sh test)";
    ASSERT_NO_FATAL_FAILURE(StartSway(1024, 768));
    const std::string display = session_.XwaylandDisplay();
    ASSERT_FALSE(display.empty());
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    // The daemon's window, made by the desktop's user (Xwayland lets no other user in).
    // It keeps the window until its stdin closes: a FIFO that the test holds open.
    const std::string commands = session_.RuntimeDirectory() + "/host-commands";
    ASSERT_EQ(::mkfifo(commands.c_str(), 0666), 0);
    ::chmod(commands.c_str(), 0666);
    const int keep = ::open(commands.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(keep, 0);
    Launch host;
    host.argv = session_.AsDesktopUser();
    host.argv.insert(host.argv.end(), {"sh", "-c", "exec \"$0\" 640 480 < \"$1\"",
                                       CHROMASWIRLER_HOST_WINDOW, commands});
    host.set_environment = session_.ClientEnvironment();
    host.set_environment.emplace_back("DISPLAY", display);
    host.stdout_path = TemporaryPath("host.out");
    ChildProcess host_window;
    std::string error;
    ASSERT_TRUE(host_window.Start(host, error)) << error;
    std::string id;
    const auto deadline = Clock::now() + 8000ms;
    while (Clock::now() < deadline) {
        id = ReadWholeFile(host.stdout_path);
        if (id.find('\n') != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(id.find('\n'), std::string::npos) << "the host window did not come";
    id.resize(id.find('\n'));
    for (const bool root : {false, true}) {
        Launch program;
        program.argv = session_.AsDesktopUser();
        program.argv.insert(program.argv.end(), {CHROMASWIRLER_BINARY, "Quotes:Off", "Timer:59",
                                                 "--seed", "4", "Mirror:9", kPattern});
        if (root) {
            program.argv.push_back("--root");
        } else {
            program.argv.insert(program.argv.end(), {"--window-id", id});
        }
        program.set_environment = session_.ClientEnvironment();
        program.set_environment.emplace_back("DISPLAY", display);
        if (root) program.set_environment.emplace_back("XSCREENSAVER_WINDOW", id);
        program.unset_environment = {"CHROMASWIRLER_BACKEND", "SDL_VIDEODRIVER"};
        program.stderr_path = TemporaryPath("err");
        ChildProcess run;
        ASSERT_TRUE(run.Start(program, error)) << error;
        // The daemon's window is one of its own (override-redirect, no window manager's), at
        // (10, 20) of the desktop.
        // Two different pictures of the pattern: this run draws (the window keeps what the
        // run before it drew).
        const auto until = Clock::now() + 8000ms;
        std::optional<Screenshot> first;
        std::optional<Screenshot> shot;
        do {
            shot = session_.Capture(DesktopRect{10, 20, 640, 480});
            if (shot && ShowsIndices(Graphics(*shot), field, 2)) {
                if (first && *first != *shot) break;
                if (!first) first = shot;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < until);
        EXPECT_TRUE(first && shot && *first != *shot && ShowsIndices(Graphics(*shot), field, 2))
            << "the X window never showed the picture flowing through "
            << (root ? "--root" : "--window-id");
        run.Signal(SIGTERM);
        const auto status = run.WaitForExit(5000ms);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        EXPECT_EQ(ReadWholeFile(program.stderr_path), "");
        std::remove(program.stderr_path.c_str());
    }
    ::close(keep);
    host_window.WaitForExit(3000ms);
    host_window.Kill();
    std::remove(host.stdout_path.c_str());
}

// What the program says, in one line and exit code 1, where a Wayland session cannot show
// what was asked for.
TEST_F(WaylandTest, WhatAWaylandSessionCannotShowIsRefusedInOneLine) {
    ASSERT_NO_FATAL_FAILURE(StartSway(640, 480));
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string line;
    };
    const std::vector<Case> cases = {
        // XWayland's root window is never shown by a rootless XWayland.
        {{"--root"},
         {},
         "chromaswirler: --root draws into an X window, and this is a Wayland session, which "
         "shows none; for a live wallpaper use --wallpaper\n"},
        {{"--wallpaper"},
         {{"WAYLAND_DISPLAY", "no-such-compositor"}},
         "chromaswirler: cannot reach the Wayland compositor 'no-such-compositor'\n"},
        {{"--wallpaper"},
         {{"WAYLAND_DISPLAY", ""}},
         "chromaswirler: --wallpaper needs a Wayland compositor with a background layer or an "
         "X display, and neither WAYLAND_DISPLAY nor DISPLAY names one\n"},
        // An explicit X window, as an X screensaver daemon on XWayland gives: tried, and when
        // there is none, the line says where a Wayland session's picture goes instead.
        {{"--window-id", "0x7"},
         {},
         "chromaswirler: cannot reach the X display '' to draw into a window there; this is a "
         "Wayland session: for a live wallpaper use --wallpaper\n"},
        {{"--root"},
         {{"XSCREENSAVER_WINDOW", "0x7"}},
         "chromaswirler: cannot reach the X display '' to draw into a window there; this is a "
         "Wayland session: for a live wallpaper use --wallpaper\n"},
        // SDL's own Wayland driver, asked for by name, has no window surface.
        {{"--window", "--renderer", "surface"},
         {{"CHROMASWIRLER_BACKEND", "x11"}, {"SDL_VIDEODRIVER", "wayland"}},
         "chromaswirler: SDL's Wayland driver cannot draw with --renderer surface (it has no "
         "window surface); use --renderer opengl, or leave SDL_VIDEODRIVER unset for the "
         "native Wayland window\n"},
        // No output can be named to the compositor for a full screen.
        {{"--monitor", "1"},
         {},
         "chromaswirler: --monitor chooses among X11's monitors, and in a Wayland session the "
         "compositor places the full screen (CHROMASWIRLER_BACKEND=x11 runs on XWayland, whose "
         "monitors --monitor names)\n"},
        // The X11 path when asked for, even in a Wayland session: here without an X display.
        {{"--window"},
         {{"CHROMASWIRLER_BACKEND", "x11"}},
         "chromaswirler: no display: SDL cannot start its video: x11 not available (try "
         "--headless to run without one)\n"},
    };
    for (const Case& c : cases) {
        NativeRun run(session_, c.arguments, c.environment);
        ASSERT_TRUE(run.Started()) << run.StartError();
        const auto status = run.Process().WaitForExit(5000ms);
        ASSERT_TRUE(status) << c.line;
        EXPECT_TRUE(status->exited && status->code == 1) << Describe(*status);
        EXPECT_EQ(run.Err(), c.line);
        EXPECT_EQ(run.Out(), "");
    }
}

// Weston has no background layer: the wallpaper is refused in one line, and a window, which
// needs none (nor a keyboard: weston's headless seat has none), runs to its end.
TEST(WestonTest, NoBackgroundLayerRefusesTheWallpaperButAWindowRuns) {
    ASSERT_TRUE(OnPath("weston")) << "weston is not installed (scripts/deps.sh test)";
    std::string runtime = ::testing::TempDir() + "cs_weston_XXXXXX";
    ASSERT_NE(mkdtemp(runtime.data()), nullptr);
    Launch launch;
    launch.argv = {"weston", "--backend=headless-backend.so", "--socket=wayland-test",
                   "--idle-time=0"};
    launch.set_environment = {{"XDG_RUNTIME_DIR", runtime}};
    launch.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
    launch.stderr_path = TemporaryPath("weston.log");
    ChildProcess weston;
    std::string error;
    ASSERT_TRUE(weston.Start(launch, error)) << error;
    // Until weston takes connections: its lock file comes before its socket, and the
    // socket's file before its listen.
    const std::string weston_socket = runtime + "/wayland-test";
    const auto deadline = Clock::now() + 10000ms;
    while (!Listening(weston_socket) && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(Listening(weston_socket)) << ReadWholeFile(launch.stderr_path);

    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string out, err;
    };
    const Case cases[] = {
        {{"--wallpaper"},
         1,
         "",
         "chromaswirler: --wallpaper needs a Wayland compositor with a background layer "
         "(wlr-layer-shell), and this one has none\n"},
        {{"--window", "--frames", "20"}, 0, kBanner, ""},
    };
    for (const Case& c : cases) {
        Launch program;
        program.argv = {CHROMASWIRLER_BINARY, "Quotes:Off"};
        program.argv.insert(program.argv.end(), c.arguments.begin(), c.arguments.end());
        program.set_environment = {{"XDG_RUNTIME_DIR", runtime},
                                   {"WAYLAND_DISPLAY", "wayland-test"}};
        program.unset_environment = {"DISPLAY", "CHROMASWIRLER_BACKEND", "SDL_VIDEODRIVER"};
        program.stdout_path = TemporaryPath("out");
        program.stderr_path = TemporaryPath("err");
        ChildProcess run;
        ASSERT_TRUE(run.Start(program, error)) << error;
        const auto status = run.WaitForExit(10000ms);
        ASSERT_TRUE(status) << c.arguments[0];
        EXPECT_TRUE(status->exited && status->code == c.code) << Describe(*status);
        EXPECT_EQ(ReadWholeFile(program.stdout_path), c.out);
        EXPECT_EQ(ReadWholeFile(program.stderr_path), c.err);
        std::remove(program.stdout_path.c_str());
        std::remove(program.stderr_path.c_str());
    }
    weston.Signal(SIGTERM);
    weston.WaitForExit(3000ms);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
}

}  // namespace
}  // namespace cs::e2e
