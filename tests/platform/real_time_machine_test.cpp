// The loop that every real-time back end shares, on a back end of virtual time: the display is
// served by every wait, shows each change once, sees every frame up to the refresh rate, and
// ends the run when the window goes. (The real windows run the same loop under Xvfb, wine and
// Chromium in the end-to-end tests and bench/pacing.sh.)
#include "platform/real_time_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);  // an empty value removes the variable
#else
    if (*value == '\0') {
        ::unsetenv(name);
    } else {
        ::setenv(name, value, 1);
    }
#endif
}

// The virtual clock: a plain function, as the machine wants its time source.
SteadyTime g_now{};
SteadyTime VirtualNow() {
    return g_now;
}

// A display of 60 refreshes a second whose sleeps only move the virtual clock on. Each
// present is recorded with the first picture byte, which the tests use as a frame number.
class VirtualDisplayMachine final : public RealTimeMachine {
  public:
    explicit VirtualDisplayMachine(const MachineOptions& options)
        : RealTimeMachine(options, Timing()) {}

    struct Presented {
        std::uint8_t first_byte;
        std::int64_t refresh;
    };
    std::vector<Presented> presents;
    using RealTimeMachine::Clock;
    using RealTimeMachine::SetRefreshRate;
    int opened = 0;
    int switched = 0;
    bool close_window_at_next_events = false;
    bool minimised = false;

  private:
    static RealTimeOptions Timing() {
        RealTimeOptions timing;
        timing.time_source = &VirtualNow;
        return timing;
    }

    double OpenDisplay() override {
        ++opened;
        return 60;
    }
    void DisplayModeSwitched() override { ++switched; }
    void TakeEvents() override {
        if (close_window_at_next_events) EndRun();
    }
    void SleepUntil(SteadyTime until, Wake) override {
        ASSERT_GT(until, g_now) << "a sleep into the past";
        ASSERT_LE(until, Clock().NextStart(g_now)) << "a sleep past the next refresh";
        g_now = until;
    }
    bool Present(const IndexedView& view) override {
        if (minimised) return false;
        presents.push_back({view.indices[0], Clock().RefreshAt(g_now)});
        return true;
    }
    bool ReleaseDisplay() override { return true; }
};

class RealTimeMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_now = SteadyTime{} + std::chrono::hours(1);
        Machine::ClearEndRequest();
    }
    void TearDown() override { Machine::ClearEndRequest(); }

    static std::unique_ptr<VirtualDisplayMachine> Make(unsigned fps) {
        MachineOptions options;
        options.fps = fps;
        return std::make_unique<VirtualDisplayMachine>(options);
    }
};

// Frames at the refresh rate, every other one drawn slower than a refresh with a pause in
// the middle (the per-line pause of the mirror drawing), which serves a refresh before that
// frame is finished: that refresh shows the frame before it again, and the late frame, due at
// once, must still wait for the next refresh, or the quick frame after it would be drawn over
// it before any refresh showed it. Each frame is presented, and at most one picture goes into
// a refresh.
TEST_F(RealTimeMachineTest, EveryFrameIsPresentedOnceAtMostOnePictureARefresh) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    const int kFrames = 120;
    for (int frame = 1; frame <= kFrames; ++frame) {
        if (frame % 2 == 1) {
            g_now += milliseconds(17);
            machine->Pause(1);
            g_now += milliseconds(2);
        } else {
            g_now += milliseconds(2);
        }
        machine->Picture()[0] = static_cast<std::uint8_t>(frame);
        machine->FrameShown();
    }
    machine->FramesEnded();
    machine->WaitRetrace();  // the last frame's refresh
    std::set<int> seen;
    std::set<std::int64_t> refreshes;
    for (const auto& p : machine->presents) {
        if (p.first_byte != 0) seen.insert(p.first_byte);
        EXPECT_TRUE(refreshes.insert(p.refresh).second) << "two pictures in refresh " << p.refresh;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kFrames));
}

// Nothing changes, nothing is presented again; a register change alone is a new picture; a
// window that lost its picture (exposed) is presented again; a present the display could not
// take (minimised) is tried again at the next refresh.
TEST_F(RealTimeMachineTest, APictureIsPresentedWhenItChangedOrWasLost) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    for (int i = 0; i < 5; ++i) machine->WaitRetrace();
    EXPECT_EQ(machine->presents.size(), 1u);

    machine->ColourRegisters()[0] = {63, 0, 0};
    for (int i = 0; i < 5; ++i) machine->WaitRetrace();
    EXPECT_EQ(machine->presents.size(), 2u);

    machine->minimised = true;
    machine->Picture()[0] = 9;
    machine->WaitRetrace();
    machine->WaitRetrace();
    EXPECT_EQ(machine->presents.size(), 2u);
    machine->minimised = false;
    machine->WaitRetrace();
    ASSERT_EQ(machine->presents.size(), 3u);
    EXPECT_EQ(machine->presents.back().first_byte, 9);

    machine->SetTextMode();  // a mode switch forgets what was shown
    machine->WaitRetrace();
    EXPECT_EQ(machine->presents.size(), 4u);
}

// A change made right after a refresh (the text screens' colour ramp steps just after a
// retrace) shows only at the next one; PresentNow puts it on the display at once, for a save
// that must save what is shown, and presents nothing when the display shows the picture
// already. The refreshes after it then find the picture on the display.
TEST_F(RealTimeMachineTest, PresentNowShowsAChangeBeforeTheNextRefresh) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    machine->WaitRetrace();
    machine->WaitRetrace();
    ASSERT_EQ(machine->presents.size(), 1u);
    machine->PresentNow();
    EXPECT_EQ(machine->presents.size(), 1u);

    const std::int64_t refresh = machine->Clock().RefreshAt(g_now);
    machine->Picture()[0] = 7;
    machine->ColourRegisters()[7] = {0, 63, 0};
    machine->PresentNow();
    ASSERT_EQ(machine->presents.size(), 2u);
    EXPECT_EQ(machine->presents.back().first_byte, 7);
    EXPECT_EQ(machine->presents.back().refresh, refresh);
    machine->PresentNow();
    for (int i = 0; i < 3; ++i) machine->WaitRetrace();
    EXPECT_EQ(machine->presents.size(), 2u);

    machine->SetTextMode();
    machine->PresentNow();
    EXPECT_EQ(machine->presents.size(), 3u);
}

// The display opens at the first switch to graphics, once; before it no key can come, and a
// key read ends the run rather than waiting for ever.
TEST_F(RealTimeMachineTest, TheDisplayOpensAtTheFirstSwitchToGraphicsOnly) {
    auto machine = Make(60);
    machine->SetTextMode();
    EXPECT_EQ(machine->opened, 0);
    EXPECT_THROW(machine->ReadKey(), RunEnded);
    machine->SetGraphicsMode();
    machine->SetTextMode();
    machine->SetGraphicsMode();
    EXPECT_EQ(machine->opened, 1);
    EXPECT_EQ(machine->switched, 3);
    machine->CloseDisplay();
    machine->SetGraphicsMode();
    EXPECT_EQ(machine->opened, 1) << "a display let go is never opened again";
    EXPECT_THROW(machine->ReadKey(), RunEnded);
}

// A window closed ends the run at the next wait or poll, and says so to everybody who asks.
TEST_F(RealTimeMachineTest, AClosedWindowEndsTheRunAtTheNextWait) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    machine->Pause(10);
    machine->close_window_at_next_events = true;
    EXPECT_THROW(machine->Pause(10), RunEnded);
    EXPECT_TRUE(Machine::EndRequested());
}

// Pauses, retrace waits and key reads take the virtual time they ask for, serving the refreshes
// on the way (a key read waits a refresh at a time).
TEST_F(RealTimeMachineTest, WaitsTakeTheirTimeAndReturnAtARefresh) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    const SteadyTime start = g_now;
    machine->Pause(250);
    EXPECT_EQ(g_now - start, milliseconds(250));
    machine->WaitRetrace();
    EXPECT_EQ(g_now, machine->Clock().StartOf(machine->Clock().RefreshAt(g_now)));
    EXPECT_EQ(machine->ClockMicroseconds(),
              static_cast<std::uint64_t>(
                  std::chrono::duration_cast<microseconds>(g_now.time_since_epoch()).count()));
}

// A display that says its rate anew (the window went to another monitor) refreshes at the new
// rate from then on, and the refresh in progress takes no second picture.
TEST_F(RealTimeMachineTest, ANewRefreshRateTakesOverFromTheRefreshInProgress) {
    auto machine = Make(60);
    machine->SetGraphicsMode();
    machine->WaitRetrace();
    ASSERT_EQ(machine->presents.size(), 1u);
    machine->SetRefreshRate(30);
    machine->Picture()[0] = 5;
    const SteadyTime changed = g_now;
    machine->Pause(0);  // serves at once: the refresh in progress showed a picture already
    EXPECT_EQ(machine->presents.size(), 1u);
    machine->WaitRetrace();
    EXPECT_EQ(g_now - changed, std::chrono::nanoseconds(33333333));
    ASSERT_EQ(machine->presents.size(), 2u);
    EXPECT_EQ(machine->presents.back().first_byte, 5);
}

// The frame log: one line a refresh that showed a picture, the frames finished by then second,
// and the frames made last.
TEST_F(RealTimeMachineTest, TheFrameLogCountsTheFramesMadeAndShown) {
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() /
        ("real_time_frame_log_" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    SetEnvironment("CHROMASWIRLER_FRAME_LOG", log.string().c_str());
    {
        auto machine = Make(30);
        SetEnvironment("CHROMASWIRLER_FRAME_LOG", "");
        machine->SetGraphicsMode();
        for (int frame = 1; frame <= 10; ++frame) {
            machine->Picture()[0] = static_cast<std::uint8_t>(frame);
            machine->FrameShown();
        }
    }
    std::set<unsigned long> shown;
    std::string last;
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            last = line;
            long long done = 0, asked = 0, refresh = 0;
            unsigned long frames = 0;
            if (std::sscanf(line.c_str(), "%lld %lu %lld %lld", &done, &frames, &asked, &refresh) ==
                4) {
                EXPECT_LE(refresh, asked);
                EXPECT_LE(asked, done);
                shown.insert(frames);
            }
        }
    }  // closed before it is removed: Windows removes no open file
    std::filesystem::remove(log);
    EXPECT_EQ(last, "made 10");
    // 30 frames a second on 60 refreshes: every frame is on the screen for two refreshes.
    for (unsigned long frame = 1; frame <= 10; ++frame) EXPECT_TRUE(shown.count(frame)) << frame;
}

// A browser's page: the display refreshes on a clock of its own (a rate that is not quite the
// machine's 60 Hz, each refresh up to a millisecond early or late), and at each refresh the
// newest picture presented goes on the canvas, as the page's requestAnimationFrame does. A
// sleep until the machine's next refresh ends just after the display's next refresh, the
// machine then told of it (RefreshBegan, as the page does); a shorter one is a timer's.
class VirtualBrowserMachine final : public RealTimeMachine {
  public:
    VirtualBrowserMachine(const MachineOptions& options, double display_rate)
        : RealTimeMachine(options, Timing()),
          display_period_(std::chrono::duration_cast<Nanoseconds>(
              std::chrono::duration<double>(1 / display_rate))) {
        DisplayAlreadyOpen(60);
    }

    // The frame number on the canvas at each display refresh so far.
    std::vector<int> canvas;

  private:
    static RealTimeOptions Timing() {
        RealTimeOptions timing;
        timing.time_source = &VirtualNow;
        return timing;
    }

    SteadyTime DisplayRefresh(std::int64_t j) const {
        // A fixed pattern of early and late refreshes, within a millisecond.
        static constexpr int kJitterUs[] = {0, 700, -400, 1000, -900, 200, -1000, 500, 0, -300};
        return origin_ + j * display_period_ + microseconds(kJitterUs[j % 10]);
    }
    // The browser's refresh: the newest picture goes on the canvas.
    void Refresh() {
        canvas.push_back(newest_);
        last_display_refresh_ = DisplayRefresh(next_display_);
        ++next_display_;
    }
    // Moves the time on as the program sleeps. Refreshes that came while the program was busy
    // are one refresh, as soon as it sleeps (the browser runs its refresh late, once, with
    // the latest one's time); those while it sleeps come on time.
    void AdvanceTo(SteadyTime t) {
        if (DisplayRefresh(next_display_) <= g_now) {
            while (DisplayRefresh(next_display_ + 1) <= g_now) ++next_display_;
            Refresh();
        }
        while (DisplayRefresh(next_display_) <= t) Refresh();
        g_now = std::max(g_now, t);
    }

    double OpenDisplay() override { return 60; }
    void TakeEvents() override {
        if (told_ == next_display_) return;
        told_ = next_display_;
        period_.RefreshBegan(last_display_refresh_);
        RefreshBegan(last_display_refresh_, period_.Period());
    }
    void SleepUntil(SteadyTime until, Wake) override {
        if (until >= Clock().NextStart(g_now)) {
            // Until just after the browser's next refresh, a late one at once.
            const SteadyTime refresh = std::max(DisplayRefresh(next_display_), g_now);
            AdvanceTo(refresh + microseconds(600));
        } else {
            AdvanceTo(until);
        }
    }
    // As the page: one picture between two of the browser's refreshes.
    bool ReadyToPresent() const override { return presented_before_ != next_display_; }
    bool Present(const IndexedView& view) override {
        newest_ = view.indices[0] | view.indices[1] << 8;
        presented_before_ = next_display_;
        return true;
    }
    bool ReleaseDisplay() override { return false; }

    const SteadyTime origin_ = g_now + microseconds(3100);
    const Nanoseconds display_period_;
    RefreshPeriod period_{Nanoseconds(16666667)};
    std::int64_t next_display_ = 0;
    std::int64_t told_ = 0;
    SteadyTime last_display_refresh_{};
    int newest_ = 0;
    std::int64_t presented_before_ = -1;  // the display refresh the last picture came before
};

// The page's cadence: at every display refresh the canvas shows the next frame, none twice
// and none left out, at display rates near the frames' 60 a second (Firefox's window on
// Xvfb refreshes at 59.05 Hz), however long a frame takes to draw within a refresh. At 144 Hz
// and at 50 Hz the frames keep their 60 a second by the clock: shown for two or three
// refreshes each, or one in six left out.
TEST_F(RealTimeMachineTest, ThePageShowsTheNextFrameAtEveryRefreshOfTheBrowser) {
    struct Case {
        const char* what;
        double display_rate;
        int draw_ms;  // the time a frame takes to draw
        int most_repeated;
        int most_dropped;
        double frames_a_second;
    };
    const Case cases[] = {
        {"60 Hz, quick frames", 60, 1, 0, 0, 60},
        {"60 Hz, slow frames", 60, 12, 0, 0, 60},
        {"59.05 Hz", 59.05, 2, 0, 0, 59.05},
        {"61 Hz", 61, 2, 0, 0, 61},
        {"144 Hz", 144, 2, 600 - 600 * 60 / 144 + 2, 0, 60},
        {"50 Hz", 50, 2, 0, 600 * 60 / 50 - 600 + 2, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_now = SteadyTime{} + std::chrono::hours(1);
        MachineOptions options;
        options.fps = 60;
        VirtualBrowserMachine machine(options, c.display_rate);
        machine.SetGraphicsMode();
        const int kRefreshes = 600, kSettle = 30;
        for (int frame = 1; machine.canvas.size() < kRefreshes + kSettle + 1; ++frame) {
            g_now += milliseconds(c.draw_ms);
            machine.Picture()[0] = static_cast<std::uint8_t>(frame);
            machine.Picture()[1] = static_cast<std::uint8_t>(frame >> 8);
            machine.FrameShown();
        }
        int repeated = 0, dropped = 0;
        for (int j = kSettle + 1; j <= kSettle + kRefreshes; ++j) {
            const int step = machine.canvas[j] - machine.canvas[j - 1];
            if (step == 0) ++repeated;
            if (step > 1) dropped += step - 1;
            ASSERT_GE(step, 0) << "refresh " << j;
        }
        EXPECT_LE(repeated, c.most_repeated);
        EXPECT_LE(dropped, c.most_dropped);
        const double seconds = kRefreshes / c.display_rate;
        const int frames = machine.canvas[kSettle + kRefreshes] - machine.canvas[kSettle];
        EXPECT_NEAR(frames / seconds, c.frames_a_second, 2 / seconds);
    }
}

}  // namespace
}  // namespace platform
