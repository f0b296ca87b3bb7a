// The rhythm of a window's display: refreshes at a steady rate, and the display cycle's
// frames paced onto them. Pure arithmetic on time points, so that it can be tested without
// waiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace platform {

using SteadyTime = std::chrono::steady_clock::time_point;
using Nanoseconds = std::chrono::nanoseconds;

// Refreshes at origin + k * period. A refresh is the moment the picture may be shown anew;
// the window shows at most one picture per refresh.
class RefreshClock {
  public:
    RefreshClock(SteadyTime origin, double refreshes_per_second);
    RefreshClock(SteadyTime origin, Nanoseconds period);

    // The number of the refresh in progress at `t` (the last one started at or before it).
    std::int64_t RefreshAt(SteadyTime t) const;
    SteadyTime StartOf(std::int64_t refresh) const;
    // The start of the first refresh after the one in progress at `t`.
    SteadyTime NextStart(SteadyTime t) const { return StartOf(RefreshAt(t) + 1); }
    Nanoseconds Period() const { return period_; }

  private:
    SteadyTime origin_;
    Nanoseconds period_;
};

// The period of a display's refreshes from the times it says they began (a browser's
// requestAnimationFrame): the mean over the last refreshes, a gap of several periods (the
// display skipped refreshes, or nobody asked for them) counting as that many. Until two
// refreshes were seen, the period it was made with.
class RefreshPeriod {
  public:
    explicit RefreshPeriod(Nanoseconds assumed) : period_(assumed) {}

    void RefreshBegan(SteadyTime start);
    Nanoseconds Period() const { return period_; }

  private:
    // Enough refreshes that a browser's timestamps, rounded to a fraction of a millisecond
    // and a refresh late now and then, give the period to a few microseconds; few enough to
    // follow a change of display within a second.
    static constexpr int kKept = 32;
    struct Seen {
        SteadyTime start;
        std::int64_t number;  // refreshes since the first seen
    };
    Seen seen_[kKept]{};
    int count_ = 0;  // refreshes seen, up to kKept
    int newest_ = -1;
    Nanoseconds period_;
};

// Paces frames to at most `frames_per_second` (0: unpaced). Up to the refresh rate each frame
// is let go at the start of a refresh: a frame rate equal to the refresh rate shows every
// frame for exactly one refresh, a lower one spreads the frames as evenly as the refreshes
// allow. Above the refresh rate the frames keep their own rate (the animation's speed is
// the frame rate, whether or not every frame is seen). A frame that comes late is not
// hurried after: the pace starts again from it.
//
// Up to the refresh rate every frame is seen, too: a frame is never let go in a refresh that
// has shown a picture already, since the next frame would then be drawn over it before any
// refresh showed it. A late frame (after a slow present, a resize, a new pattern's field) may
// be due in such a refresh; it waits for the next one instead.
//
// A frame rate within kSameRate of the refresh rate is the refresh rate: the refreshes pace
// the frames, one a refresh, so that a display of 59 Hz or 61 Hz (a monitor's 59.94, a
// browser's own timer) shows every frame once, neither dropping one nor showing one twice
// every second or so; the animation is then as much slower or faster. Further apart (50 Hz,
// 75 Hz, 144 Hz), the frames keep their own rate by the clock.
class FramePacer {
  public:
    // No refresh has shown a picture yet.
    static constexpr std::int64_t kNoRefreshShown = std::numeric_limits<std::int64_t>::min();
    static constexpr double kSameRate = 0.03;

    explicit FramePacer(unsigned frames_per_second) : frames_per_second_(frames_per_second) {}

    // The time until which the frame finished at `now` has to wait before the next may be
    // drawn; `now` itself if it need not wait. `last_shown_refresh` is the last refresh of
    // `clock` that showed a picture (presented it, or found it on the screen already). Each
    // call counts one frame.
    SteadyTime NextFrameTime(SteadyTime now, const RefreshClock& clock,
                             std::int64_t last_shown_refresh = kNoRefreshShown);
    // The frames stop for a while (a field computation, a text screen): the next frame starts
    // the pace afresh, held for its whole period like the first of a run, instead of counting
    // as late and being drawn over at once.
    void Restart() { paced_a_frame_ = false; }

  private:
    unsigned frames_per_second_;
    bool paced_a_frame_ = false;
    SteadyTime ideal_{};       // when the last frame was due, on the exact frame rate
    std::int64_t let_go_ = 0;  // the refresh the last frame went at, one frame a refresh
};

}  // namespace platform
