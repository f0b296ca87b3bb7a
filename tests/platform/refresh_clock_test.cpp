// The pace of a window's frames on its refreshes.
#include "platform/refresh_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using std::chrono::milliseconds;

// A 60 Hz display whose refreshes start at the origin; frames paced to 30 a second.
struct PaceFixture {
    SteadyTime origin{};
    RefreshClock clock{origin, 60};
    FramePacer pacer{30};
    SteadyTime Refresh(int k) const { return clock.StartOf(k); }
};

TEST(FramePacerTest, EveryFrameStaysForItsPeriodTheFirstAndTheFirstAfterAPauseIncluded) {
    PaceFixture f;
    // The first frame of a run is shown at refresh 0 and stays two refreshes (1/30 s).
    EXPECT_EQ(f.pacer.NextFrameTime(f.Refresh(0), f.clock), f.Refresh(2));
    EXPECT_EQ(f.pacer.NextFrameTime(f.Refresh(2), f.clock), f.Refresh(4));
    // A frame that comes late (drawn slower than the pace) is followed at once.
    EXPECT_EQ(f.pacer.NextFrameTime(f.Refresh(9), f.clock), f.Refresh(9));
    // After the frames stop for a while (a field, a screen), the next frame is held for its
    // whole period instead of counting as late.
    f.pacer.Restart();
    const SteadyTime after_a_screen = f.Refresh(100) + milliseconds(3);
    EXPECT_EQ(f.pacer.NextFrameTime(after_a_screen, f.clock), f.Refresh(102));
}

TEST(FramePacerTest, UnpacedFramesNeverWait) {
    const RefreshClock clock(SteadyTime{}, 60);
    FramePacer pacer(0);
    const SteadyTime now = clock.StartOf(5);
    EXPECT_EQ(pacer.NextFrameTime(now, clock), now);
    EXPECT_EQ(pacer.NextFrameTime(now, clock), now);
}

// Up to the refresh rate no frame is let go in a refresh that showed a picture already: its
// successor would be drawn over it before any refresh showed it. Above the refresh rate, and
// unpaced, frames keep their own time.
TEST(FramePacerTest, AFrameIsNeverLetGoInARefreshThatShowedAPictureAlready) {
    const auto ms = [](int n) { return milliseconds(n); };
    struct Case {
        const char* what;
        unsigned fps;
        int finished_refresh;  // the frame finished 3 ms into this refresh...
        int last_shown;        // ...after this refresh showed a picture
        int expected_refresh;  // -1: let go at once
    };
    const Case cases[] = {
        {"late at 30 fps, its refresh showed the one before", 30, 9, 9, 10},
        {"late at 30 fps, its refresh showed nothing yet", 30, 9, 8, -1},
        {"late at 60 fps on 60 Hz, its refresh showed the one before", 60, 9, 9, 10},
        {"late at 60 fps on 60 Hz, its refresh showed nothing yet", 60, 9, 8, -1},
        {"at 120 fps the frames keep their own time", 120, 9, 9, -1},
        {"unpaced frames never wait", 0, 9, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RefreshClock clock(SteadyTime{}, 60);
        FramePacer pacer(c.fps);
        // A first frame far back, so that the one below comes late.
        pacer.NextFrameTime(clock.StartOf(0), clock);
        const SteadyTime now = clock.StartOf(c.finished_refresh) + ms(3);
        const SteadyTime expected =
            c.expected_refresh < 0 ? now : clock.StartOf(c.expected_refresh);
        EXPECT_EQ(pacer.NextFrameTime(now, clock, c.last_shown), expected);
    }
}

// A frame on time is held to its pace whatever showed before: the rule only ever delays.
TEST(FramePacerTest, AFrameOnTimeKeepsItsPaceAfterAShownRefresh) {
    PaceFixture f;
    EXPECT_EQ(f.pacer.NextFrameTime(f.Refresh(0), f.clock, 0), f.Refresh(2));
    EXPECT_EQ(f.pacer.NextFrameTime(f.Refresh(2), f.clock, 2), f.Refresh(4));
}

// Frame rates within a few percent of the refresh rate go one frame a refresh: each frame is
// let go at the start of the refresh after the one that showed the frame before, so that a
// display a little slower or faster than the frames shows every frame once. Further apart,
// the frames keep their own time: at 50 Hz a frame finished early in a refresh is let go at
// its own 1/60 s, not at the next refresh.
TEST(FramePacerTest, NearlyEqualRatesGoOneFrameARefresh) {
    struct Case {
        const char* what;
        double refresh_rate;
        bool one_a_refresh;
    };
    const Case cases[] = {
        {"a window refreshing at 59.05 Hz", 59.05, true},
        {"a monitor of 59.94 Hz", 59.94, true},
        {"a display of 61.5 Hz", 61.5, true},
        {"a display of 57 Hz", 57, false},
        {"a display of 50 Hz", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RefreshClock clock(SteadyTime{}, c.refresh_rate);
        FramePacer pacer(60);
        // Each frame takes 2 ms to draw and is shown at the refresh it is let go in.
        std::int64_t shown = 0;  // the refresh that showed the frame before
        SteadyTime now = clock.StartOf(0) + milliseconds(2);
        const int kFrames = 300;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const SteadyTime next = pacer.NextFrameTime(now, clock, shown);
            if (c.one_a_refresh) {
                ASSERT_EQ(next, clock.StartOf(shown + 1)) << "frame " << frame;
            }
            shown = clock.RefreshAt(next);
            now = next + milliseconds(2);
        }
        // 300 frames take 300 refreshes, or 5 s by the clock to within a refresh.
        const double seconds =
            std::chrono::duration<double>(now - milliseconds(2) - clock.StartOf(0)).count();
        if (c.one_a_refresh) {
            EXPECT_NEAR(seconds, kFrames / c.refresh_rate, 1e-6);
        } else {
            EXPECT_NEAR(seconds, kFrames / 60.0, 1 / c.refresh_rate);
        }
    }
}

// A display that takes no picture (a covered window shows none) does not hurry the frames:
// one a refresh still, as if each had been shown.
TEST(FramePacerTest, FramesTheDisplayDoesNotTakeStayOneARefresh) {
    const RefreshClock clock(SteadyTime{}, 60);
    FramePacer pacer(60);
    const std::int64_t last_shown = 3;
    SteadyTime now = clock.StartOf(5) + milliseconds(2);
    for (int refresh = 6; refresh < 100; ++refresh) {
        const SteadyTime next = pacer.NextFrameTime(now, clock, last_shown);
        ASSERT_EQ(next, clock.StartOf(refresh));
        now = next + milliseconds(2);
    }
}

// The period of a browser's refreshes from their times: the mean over the last ones, a gap
// of several periods counting as that many, a time seen twice once, and a new display's
// rate taken up within the refreshes kept.
TEST(RefreshPeriodTest, IsTheMeanIntervalOfTheLastRefreshes) {
    const auto at = [](double ms) {
        return SteadyTime{} + std::chrono::duration_cast<Nanoseconds>(
                                  std::chrono::duration<double, std::milli>(ms));
    };
    const auto ms = [](Nanoseconds d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };

    RefreshPeriod assumed(Nanoseconds(16666667));
    assumed.RefreshBegan(at(5));
    EXPECT_EQ(assumed.Period(), Nanoseconds(16666667)) << "one refresh says nothing yet";

    // Firefox's window on Xvfb: 16.2 and 17.7 ms in turn, timestamps rounded to 20 us.
    RefreshPeriod firefox(Nanoseconds(16666667));
    double t = 1000;
    for (int i = 0; i < 100; ++i) {
        firefox.RefreshBegan(at(std::round(t * 50) / 50));
        t += i % 2 ? 16.2 : 17.67;
    }
    EXPECT_NEAR(ms(firefox.Period()), 16.935, 0.03);
    firefox.RefreshBegan(at(std::round((t - 16.2) * 50) / 50 - 0.01));  // before the last one
    EXPECT_NEAR(ms(firefox.Period()), 16.935, 0.03);

    // 60 Hz with the program away for five refreshes now and then, and one time seen twice.
    RefreshPeriod gaps(Nanoseconds(20000000));
    for (int i = 0; i < 200; ++i) {
        if (i % 7 == 3) continue;
        if (i % 11 == 5) i += 4;
        gaps.RefreshBegan(at(i * 1000.0 / 60));
        if (i == 100) gaps.RefreshBegan(at(i * 1000.0 / 60));
    }
    EXPECT_NEAR(ms(gaps.Period()), 1000.0 / 60, 0.001);

    // Moved to a 144 Hz monitor: its period once the refreshes kept are all its own.
    for (int i = 1; i <= 40; ++i) gaps.RefreshBegan(at(200 * 1000.0 / 60 + i * 1000.0 / 144));
    EXPECT_NEAR(ms(gaps.Period()), 1000.0 / 144, 0.001);
}

}  // namespace
}  // namespace platform
