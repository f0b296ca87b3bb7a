// The pace of a window's frames on its refreshes.
#include "platform/refresh_clock.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace platform
