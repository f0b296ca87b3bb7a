// The program on KDE's KWin, the second compositor of the Wayland back end, on its virtual
// back end at fractional output scales (1.25 and 1.5): KWin says the scale through
// wp_fractional_scale_v1, and the program must draw every device pixel itself, so that its
// pixels stay crisp. Read back through KWin's screenshot service, pixel for pixel, against
// the picture scaled nearest-neighbour at the buffer's size; the window sized, resized and
// closed by KWin scripts, keys typed through KWin's fake input, the wallpaper on every output,
// and covered and minimised surfaces, which KWin stops calling back for.
//
// The runs show mirror mode 9 of one pattern, which draws the source field itself, unmoved:
// every frame of it has the same colour indices, which a headless run exports beforehand.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/screen_size.h"
#include "e2e/window_pictures.h"
#include "export/png_compressed.h"
#include "wayland/kwin_session.h"
#include "wayland/surface_picture.h"

namespace cs::e2e {
namespace {

constexpr const char* kPattern = "Pattern:3";
constexpr const char* kBanner = "Chromaswirler v5\n\n";  // with Quotes:Off, all that is written
constexpr const char* kAppId = "chromaswirler";
constexpr const char* kOutput = "Virtual-0";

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

// An evdev key code as the key typer takes it, pressed and released; "+" before it holds
// it down, "-" lets it go.
std::string Key(int code, const char* how = "") {
    return how + std::to_string(code);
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

// The top left `width` x `height` pixels of a screenshot.
Screenshot PictureOf(const Screenshot& shot, int width, int height) {
    Screenshot part;
    part.width = std::min(width, shot.width);
    part.height = std::min(height, shot.height);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) part.rgb.push_back(shot.At(x, y));
    }
    return part;
}

// The program started on the session's compositor.
class KWinRun {
  public:
    KWinRun(const KWinSession& session, const std::vector<std::string>& arguments)
        : out_path_(TemporaryPath("out")), err_path_(TemporaryPath("err")) {
        Launch launch;
        launch.argv = {CHROMASWIRLER_BINARY, "Quotes:Off", "Timer:59"};
        launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
        launch.set_environment = session.ClientEnvironment();
        launch.unset_environment = session.ClientUnset();
        launch.unset_environment.push_back("CHROMASWIRLER_BACKEND");
        launch.unset_environment.push_back("SDL_VIDEODRIVER");
        launch.stdout_path = out_path_;
        launch.stderr_path = err_path_;
        started_ = process_.Start(launch, error_);
    }
    ~KWinRun() {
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

enum class Role { Window, FullScreen, Wallpaper };

struct FractionalCase {
    const char* name;
    const char* scale;                // the output's, as KWin takes it
    int output_width, output_height;  // in the desktop's coordinates
    Role role;
    // The window's size in the desktop's coordinates, at the output's top left corner.
    int window_width, window_height;
    // The buffer's size in device pixels: the surface's size times the scale, rounded half
    // up, as the fractional-scale protocol asks.
    int buffer_width, buffer_height;
};

// Named in the test's output by its name rather than its bytes.
void PrintTo(const FractionalCase& c, std::ostream* out) {
    *out << c.name;
}

class KWinTest : public ::testing::Test {
  protected:
    // Screenshots of a rectangle of the output's device pixels until `accept` takes one (the
    // last one, taken or not, if none does in time).
    template <class Accept>
    std::optional<Screenshot> RegionUntil(int width, int height, Accept accept,
                                          Milliseconds timeout = 8000ms) {
        const auto deadline = Clock::now() + timeout;
        std::optional<Screenshot> last;
        do {
            if (auto shot = session_.CaptureOutput(kOutput, 0, 0, width, height)) {
                last = std::move(shot);
                if (accept(*last)) return last;
            }
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < deadline);
        return last;
    }

    void StartKWin(int width, int height, const std::string& scale, int outputs = 1) {
        std::string error;
        ASSERT_TRUE(session_.Start(width, height, scale, error, outputs)) << error;
    }

    // Screenshots of a whole output until `accept` takes one; a failure if none does.
    template <class Accept>
    Screenshot WaitForOutput(const std::string& output, Accept accept, const std::string& what) {
        const auto deadline = Clock::now() + 8000ms;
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

    void ExpectNormalEnd(KWinRun& run) {
        const auto status = run.Process().WaitForExit(5000ms);
        ASSERT_TRUE(status) << "the program did not end";
        EXPECT_TRUE(status->exited && status->code == 0) << Describe(*status);
        EXPECT_EQ(run.Out(), kBanner);
        EXPECT_EQ(run.Err(), "");
    }

    KWinSession session_;
};

class KWinFractionalTest : public KWinTest, public ::testing::WithParamInterface<FractionalCase> {
  protected:
    // Screenshots of the surface's device pixels until `accept` takes one.
    template <class Accept>
    std::optional<Screenshot> SurfaceUntil(Accept accept, Milliseconds timeout = 8000ms) {
        return RegionUntil(GetParam().buffer_width, GetParam().buffer_height, accept, timeout);
    }
};

// Every device pixel of the surface is the colour of the picture pixel under its centre,
// through the registers, and every one outside the largest centred 4:3 rectangle is black:
// the buffer has the surface's size in device pixels and the compositor shows it unscaled.
// Mirror mode 9 at one frame a second: the registers stand still for nearly a second after
// each frame, time enough to read the surface and end the run, whose export then gives the
// registers that the surface showed.
TEST_P(KWinFractionalTest, EveryDevicePixelIsThePictureScaledOrBlack) {
    const FractionalCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartKWin(c.output_width, c.output_height, c.scale));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    const std::string png = TemporaryPath("exact.png");
    std::vector<std::string> arguments = {"--seed",   "5",      "--fps", "1",
                                          "Mirror:9", kPattern, "--png", png};
    if (c.role == Role::Wallpaper) arguments.push_back("--wallpaper");
    if (c.role == Role::Window) arguments.push_back("--window");
    KWinRun run(session_, arguments);
    ASSERT_TRUE(run.Started()) << run.StartError();

    const auto showing_the_field = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field);
    };
    if (c.role == Role::Window) {
        // Put where the device pixels are counted from, at the case's size, once mapped
        // (KWin's script finds no window before).
        const auto placed = [&](const Screenshot& s) {
            if (showing_the_field(s)) return true;
            session_.PlaceWindow(kAppId, 0, 0, c.window_width, c.window_height);
            return false;
        };
        SurfaceUntil(placed);
    }
    const std::optional<Screenshot> last = SurfaceUntil(showing_the_field);
    ASSERT_TRUE(last && showing_the_field(*last))
        << "the output never showed the pattern at " << c.buffer_width << " x " << c.buffer_height
        << "; stderr: " << run.Err();
    // Catch the next frame as it appears, and end the run at once, nearly a second before
    // the frame after: KWin's screenshot is the output as composited, so the frame caught is
    // whole. The export is the last frame drawn, and an end that comes late (a loaded
    // machine) lets one more frame come; so the surface is read on until the program has
    // ended, and the last frame it showed is the one compared.
    std::optional<Screenshot> shown =
        SurfaceUntil([&](const Screenshot& s) { return s != *last && showing_the_field(s); });
    ASSERT_TRUE(shown && *shown != *last && showing_the_field(*shown)) << "no new frame came";
    // A window ends as its close button ends it, full screen and wallpaper by SIGTERM, as a
    // session's end or a saver's stop sends it.
    if (c.role == Role::Window) {
        ASSERT_TRUE(session_.CloseWindow(kAppId));
    } else {
        run.Process().Signal(SIGTERM);
    }
    const auto end_deadline = Clock::now() + 5000ms;
    while (run.Process().Running() && Clock::now() < end_deadline) {
        // A read that ends after the surface went (what is behind it) is no frame.
        auto s = session_.CaptureOutput(kOutput, 0, 0, c.buffer_width, c.buffer_height);
        if (s && showing_the_field(*s)) shown = std::move(s);
    }
    ExpectNormalEnd(run);

    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    ASSERT_EQ(exported.indices, field.indices);
    EXPECT_EQ(WrongPixels(*shown, ExpectedSurface(exported, c.buffer_width, c.buffer_height)), 0)
        << "of " << c.buffer_width << " x " << c.buffer_height << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, KWinFractionalTest,
    ::testing::Values(
        // 560 x 440 at 1.25: 700 x 550 device pixels, 700 x 525 of picture (2.19 and 2.625
        // times: each picture pixel at least two device pixels wide, so that it is read inside
        // its block while waiting), borders above and below.
        FractionalCase{"WindowAtScale1_25", "1.25", 1024, 768, Role::Window, 560, 440, 700, 550},
        // 561 x 441 at 1.25 is 701.25 x 551.25: rounded down, 701 x 551 device pixels (not
        // the 702 x 552 of rounding up), 701 x 526 of picture, borders above and below.
        FractionalCase{"WindowAtScale1_25RoundedDown", "1.25", 1024, 768, Role::Window, 561, 441,
                       701, 551},
        // 455 x 321 at 1.5 is 682.5 x 481.5: rounded up, 683 x 482 device pixels, 643 x 482
        // of picture, borders left and right.
        FractionalCase{"WindowAtScale1_5RoundedHalfUp", "1.5", 1024, 768, Role::Window, 455, 321,
                       683, 482},
        // Full screen on an output of 1024 x 600 at 1.25: 1280 x 750 device pixels, 1000 x 750
        // of picture, borders left and right.
        FractionalCase{"FullScreenAtScale1_25", "1.25", 1024, 600, Role::FullScreen, 0, 0, 1280,
                       750},
        // The wallpaper, a layer surface of 800 x 600 at 1.5: 1200 x 900 device pixels.
        FractionalCase{"WallpaperAtScale1_5", "1.5", 800, 600, Role::Wallpaper, 0, 0, 1200, 900}),
    [](const ::testing::TestParamInfo<FractionalCase>& info) {
        return std::string(info.param.name);
    });

// A window left to size itself takes the largest multiple of 320 x 240 that leaves some of
// the output free, counted in the desktop's coordinates: on a 1024 x 768 output at 1.25
// (whose whole scale, rounded up, is 2) that is 640 x 480, 800 x 600 device pixels, not the
// 320 x 240 that the output's pixels over its whole scale would give.
TEST_F(KWinTest, AWindowLeftToItselfSuitsTheOutputsDesktopSize) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.25"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    KWinRun run(session_, {"--window", "--seed", "3", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto at_800_by_600 = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    // Where KWin put it is KWin's choice: moved to the corner where the device pixels are
    // counted from, keeping its size.
    const std::optional<Screenshot> shot = RegionUntil(800, 600, [&](const Screenshot& s) {
        if (at_800_by_600(s)) return true;
        session_.MoveWindow(kAppId, 0, 0);
        return false;
    });
    ASSERT_TRUE(shot && at_800_by_600(*shot))
        << "the window is not 800 x 600 device pixels; stderr: " << run.Err();
    // Nothing of it right of or below that.
    const std::optional<Screenshot> around = session_.CaptureOutput(kOutput, 0, 0, 1280, 960);
    ASSERT_TRUE(around);
    for (int y = 0; y < around->height; ++y) {
        for (int x = 0; x < around->width; ++x) {
            if (x < 800 && y < 600) continue;
            ASSERT_EQ(around->At(x, y), 0u) << "at (" << x << ", " << y << ")";
        }
    }
    ASSERT_TRUE(session_.CloseWindow(kAppId));
    ExpectNormalEnd(run);
}

// A window given a new size shows its picture at that size at once, not only with the next
// frame: at one frame a second, the picture at the new size still has the registers of the
// frame before, so its colours are those shown at the old size. (Waiting for the next frame,
// it would show it at the old size, cut or stretched by the compositor, for up to a second.)
TEST_F(KWinTest, AResizedWindowShowsTheSamePictureAtItsNewSizeBeforeTheNextFrame) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.5"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    KWinRun run(session_, {"--window", "--seed", "4", "--fps", "1", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    const auto shows_field = [&](const Screenshot& s) { return ShowsIndices(Graphics(s), field); };
    // 440 x 330, then 560 x 420: 660 x 495 and 840 x 630 device pixels.
    const std::optional<Screenshot> small = RegionUntil(660, 495, [&](const Screenshot& s) {
        if (shows_field(s)) return true;
        session_.PlaceWindow(kAppId, 0, 0, 440, 330);
        return false;
    });
    ASSERT_TRUE(small && shows_field(*small)) << "stderr: " << run.Err();
    // Right after a frame, so that the next one is nearly a second away.
    const std::optional<Screenshot> fresh =
        RegionUntil(660, 495, [&](const Screenshot& s) { return s != *small; });
    ASSERT_TRUE(fresh && *fresh != *small) << "no new frame came";
    ASSERT_TRUE(shows_field(*fresh));
    ASSERT_TRUE(session_.PlaceWindow(kAppId, 0, 0, 560, 420));
    const std::optional<Screenshot> large = RegionUntil(840, 630, shows_field, 3000ms);
    ASSERT_TRUE(large && shows_field(*large)) << "the window never showed the picture larger";
    const WindowPicture before = Graphics(*fresh);
    const WindowPicture after = Graphics(*large);
    EXPECT_TRUE(before.rgb == after.rgb)
        << "the picture at the new size came with the next frame, not at once";
    ASSERT_TRUE(session_.CloseWindow(kAppId));
    ExpectNormalEnd(run);
}

// Keys on KWin, typed through its fake-input protocol (wtype needs the virtual-keyboard
// protocol, which KWin does not offer): O and P open the two text screens and the space bar
// leaves them, Alt+Enter goes full screen and back, and the space bar ends the run.
TEST_F(KWinTest, KeysOpenBothScreensAltEnterTogglesFullScreenAndSpaceEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.5"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    // Rows 0 and 1 hold the progress bar while a cycle computes its field.
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    KWinRun run(session_, {"--window", "--seed", "1", "Delay:254", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    // 880 x 660 at 1.5: 1320 x 990 device pixels, each text pixel at least two wide.
    const auto window_until = [&](auto accept, const std::string& what) {
        const std::optional<Screenshot> shot = RegionUntil(1320, 990, accept);
        EXPECT_TRUE(shot && accept(*shot))
            << "the window never showed " << what
            << (run.Process().Running() ? "" : "; the program ended: " + run.Err());
        return shot.value_or(Screenshot{});
    };
    window_until(
        [&](const Screenshot& s) {
            if (shows_pattern(s)) return true;
            session_.PlaceWindow(kAppId, 0, 0, 880, 660);
            return false;
        },
        "the pattern");
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(session_.Type({Key(KEY_O)}));
    window_until(IsConfigurationScreen, "the configuration screen");
    ASSERT_TRUE(session_.Type({Key(KEY_SPACE)}));
    EXPECT_TRUE(shows_pattern(window_until(shows_pattern, "the pattern after the configuration")));

    ASSERT_TRUE(session_.Type({Key(KEY_P)}));
    window_until(IsPatternList, "the pattern list");
    ASSERT_TRUE(session_.Type({Key(KEY_SPACE)}));
    window_until(shows_pattern, "the pattern after the list");

    // Full screen over the whole output and back, the same pattern throughout: had the
    // Enter reached the display cycle, it would have ended it and chosen a new pattern.
    ASSERT_TRUE(session_.Type({Key(KEY_LEFTALT, "+"), Key(KEY_ENTER), Key(KEY_LEFTALT, "-")}));
    const Screenshot full = WaitForOutput(
        kOutput,
        [&](const Screenshot& s) {
            return s.width == 1536 && s.height == 1152 && shows_pattern(s);
        },
        "the pattern full screen");
    EXPECT_EQ(full.width, 1536);
    ASSERT_TRUE(session_.Type({Key(KEY_LEFTALT, "+"), Key(KEY_ENTER), Key(KEY_LEFTALT, "-")}));
    // Back in the window: the output beyond it is the empty desktop again.
    WaitForOutput(
        kOutput,
        [&](const Screenshot& s) {
            return shows_pattern(PictureOf(s, 1320, 990)) && s.At(1400, 1100) == 0 &&
                   s.At(1535, 0) == 0;
        },
        "the pattern in the window again");

    ASSERT_TRUE(run.Process().Running());
    ASSERT_TRUE(session_.Type({Key(KEY_SPACE)}));
    ExpectNormalEnd(run);
}

// A held key types again after KWin's delay, at its rate (660 ms, 25 a second), which the
// program repeats itself from what KWin says: "2" held for 1.5 s on the configuration screen
// raises the draw delay from 100 by some twenty steps, where one press would make it 101.
TEST_F(KWinTest, AHeldKeyRepeats) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.25"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    KWinRun run(session_, {"--window", "--seed", "1", "Delay:100", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    // 1024 x 640 at 1.25: 1280 x 800 device pixels, the text screen at twice its size, each
    // character cell read whole.
    const auto placed = [&](const Screenshot& s) {
        if (ShowsIndices(Graphics(s), field, 2)) return true;
        session_.PlaceWindow(kAppId, 0, 0, 1024, 640);
        return false;
    };
    const std::optional<Screenshot> shown = RegionUntil(1280, 800, placed);
    ASSERT_TRUE(shown && ShowsIndices(Graphics(*shown), field, 2)) << "stderr: " << run.Err();
    ASSERT_TRUE(session_.Type({Key(KEY_O)}));
    // "Current draw delay is-100ms (0 to 255)": the tens digit of the delay (column 23) is
    // drawn as the "0" of the range (column 29).
    const auto tens_is_zero = [](const Screenshot& s) {
        const WindowPicture t = Text(s);
        return IsConfigurationScreen(s) && Cell(t, 2, 23).any() && Cell(t, 2, 23) == Cell(t, 2, 29);
    };
    const std::optional<Screenshot> at_100 = RegionUntil(1280, 800, tens_is_zero);
    ASSERT_TRUE(at_100 && tens_is_zero(*at_100))
        << "the configuration screen never showed the delay at 100";
    ASSERT_TRUE(session_.Type({Key(KEY_2, "+")}));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(session_.Type({Key(KEY_2, "-")}));
    const std::optional<Screenshot> raised = RegionUntil(1280, 800, [&](const Screenshot& s) {
        return IsConfigurationScreen(s) && !tens_is_zero(s);
    });
    EXPECT_TRUE(raised && IsConfigurationScreen(*raised) && !tens_is_zero(*raised))
        << "the delay was not raised by ten or more";
    ASSERT_TRUE(session_.Type({Key(KEY_SPACE)}));
    ASSERT_TRUE(session_.Type({Key(KEY_SPACE)}));
    ExpectNormalEnd(run);
}

// A minimised window is not drawn, so KWin calls back for none of its pictures: it draws
// nothing and wakes for nothing, and given back it draws again.
TEST_F(KWinTest, AMinimisedWindowCostsNothingAndDrawsAgainWhenGivenBack) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.25"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    KWinRun run(session_, {"--window", "--fps", "60", "--seed", "7", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    // 800 x 600 at 1.25: 1000 x 750 device pixels.
    const auto placed = [&](const Screenshot& s) {
        if (shows_pattern(s)) return true;
        session_.PlaceWindow(kAppId, 0, 0, 800, 600);
        return false;
    };
    const std::optional<Screenshot> shown = RegionUntil(1000, 750, placed);
    ASSERT_TRUE(shown && shows_pattern(*shown)) << "stderr: " << run.Err();
    const long long seen_before = CpuNanoseconds(run.Process().Pid());
    std::this_thread::sleep_for(2000ms);
    const long long seen_cost = CpuNanoseconds(run.Process().Pid()) - seen_before;
    EXPECT_GT(seen_cost, 20'000'000) << "the window drew for 2 s at sixty frames a second in "
                                     << seen_cost << " ns of processor time";

    ASSERT_TRUE(session_.MinimizeWindow(kAppId, true));
    WaitForOutput(
        kOutput, [](const Screenshot& s) { return s.At(500, 375) == 0 && s.At(10, 10) == 0; },
        "the desktop without the window");
    std::this_thread::sleep_for(500ms);
    const long long before = CpuNanoseconds(run.Process().Pid());
    std::this_thread::sleep_for(4000ms);
    const long long used = CpuNanoseconds(run.Process().Pid()) - before;
    EXPECT_LT(used, seen_cost / 10) << "ns of processor time used by the minimised window in 4 s";
    std::printf("seen for 2 s the window used %lld ns; minimised for 4 s %lld ns\n", seen_cost,
                used);

    ASSERT_TRUE(session_.MinimizeWindow(kAppId, false));
    const std::optional<Screenshot> back = RegionUntil(1000, 750, shows_pattern);
    ASSERT_TRUE(back && shows_pattern(*back)) << "the window did not draw again";
    const std::optional<Screenshot> moving =
        RegionUntil(1000, 750, [&](const Screenshot& s) { return s != *back && shows_pattern(s); });
    EXPECT_TRUE(moving && *moving != *back) << "the window did not animate again";
    ASSERT_TRUE(session_.CloseWindow(kAppId));
    ExpectNormalEnd(run);
}

// KWin gives each output its own background layer: the wallpaper covers both outputs of a
// desktop at 1.5, each with its own surface, and ends on SIGTERM.
TEST_F(KWinTest, TheWallpaperCoversEveryOutput) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(800, 600, "1.5", 2));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    KWinRun run(session_, {"--wallpaper", "--seed", "5", "Mirror:9", kPattern});
    ASSERT_TRUE(run.Started()) << run.StartError();
    for (const char* output : {"Virtual-0", "Virtual-1"}) {
        const Screenshot shot = WaitForOutput(
            output,
            [&](const Screenshot& s) {
                return s.width == 1200 && s.height == 900 && ShowsIndices(Graphics(s), field);
            },
            "the wallpaper at 1200 x 900");
        EXPECT_EQ(shot.width, 1200) << output;
    }
    run.Process().Signal(SIGTERM);
    ExpectNormalEnd(run);
}

// What a full-screen window covers, KWin stops calling back for, and keeps the buffer before
// the last one it showed: the wallpaper and a window under it draw nothing and wake for
// nothing, and the wallpaper draws again once uncovered.
TEST_F(KWinTest, AWallpaperAndAWindowCoveredByAFullScreenWindowCostNothing) {
    ASSERT_NO_FATAL_FAILURE(StartKWin(1024, 768, "1.25"));
    const platform::ShownPicture field = FieldOfPattern(kPattern);
    ASSERT_FALSE(HasFailure());
    const auto shows_pattern = [&](const Screenshot& s) {
        return ShowsIndices(Graphics(s), field, 2);
    };
    // Sixty frames a second while it is seen, so that drawing on unseen would cost plenty.
    KWinRun wallpaper(session_,
                      {"--wallpaper", "--fps", "60", "--seed", "4", "Mirror:9", kPattern});
    ASSERT_TRUE(wallpaper.Started()) << wallpaper.StartError();
    WaitForOutput(kOutput, shows_pattern, "the wallpaper");
    const long long seen_before = CpuNanoseconds(wallpaper.Process().Pid());
    std::this_thread::sleep_for(2000ms);
    const long long seen_cost = CpuNanoseconds(wallpaper.Process().Pid()) - seen_before;
    EXPECT_GT(seen_cost, 20'000'000) << "the wallpaper drew for 2 s at sixty frames a second in "
                                     << seen_cost << " ns of processor time";

    // A window over the wallpaper, then a full-screen window of another pattern over both,
    // at one frame a second.
    KWinRun window(session_, {"--window", "--fps", "60", "--seed", "6", "Mirror:9", kPattern});
    ASSERT_TRUE(window.Started()) << window.StartError();
    WaitForOutput(
        kOutput, [&](const Screenshot& s) { return !shows_pattern(s); },
        "the window over the wallpaper");
    KWinRun cover(session_, {"--seed", "9", "--fps", "1", "Mirror:9", "Pattern:11"});
    ASSERT_TRUE(cover.Started()) << cover.StartError();
    const platform::ShownPicture other = FieldOfPattern("Pattern:11");
    WaitForOutput(
        kOutput, [&](const Screenshot& s) { return ShowsIndices(Graphics(s), other, 2); },
        "the full-screen window over both");
    std::this_thread::sleep_for(500ms);
    const long long before = CpuNanoseconds(wallpaper.Process().Pid());
    const long long window_before = CpuNanoseconds(window.Process().Pid());
    std::this_thread::sleep_for(8000ms);
    const long long used = CpuNanoseconds(wallpaper.Process().Pid()) - before;
    const long long window_used = CpuNanoseconds(window.Process().Pid()) - window_before;
    EXPECT_LT(used, seen_cost / 10) << "ns of processor time used by the covered wallpaper in 8 s";
    EXPECT_LT(window_used, seen_cost / 10)
        << "ns of processor time used by the covered window in 8 s";
    std::printf(
        "seen for 2 s the wallpaper used %lld ns; covered for 8 s %lld ns, the window "
        "%lld ns\n",
        seen_cost, used, window_used);

    cover.Process().Signal(SIGTERM);
    ExpectNormalEnd(cover);
    window.Process().Signal(SIGTERM);
    ExpectNormalEnd(window);
    const Screenshot seen = WaitForOutput(kOutput, shows_pattern, "the wallpaper again");
    WaitForOutput(
        kOutput, [&](const Screenshot& s) { return s != seen && shows_pattern(s); },
        "the wallpaper animating again");
    wallpaper.Process().Signal(SIGTERM);
    ExpectNormalEnd(wallpaper);
}

}  // namespace
}  // namespace cs::e2e
