#include "platform/refresh_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

Nanoseconds PeriodOf(double per_second) {
    return Nanoseconds(static_cast<std::int64_t>(std::llround(1e9 / per_second)));
}

// Floor division, so that times before the origin fall into negative refreshes.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

RefreshClock::RefreshClock(SteadyTime origin, double refreshes_per_second)
    : origin_(origin), period_(PeriodOf(refreshes_per_second > 0 ? refreshes_per_second : 60)) {}

RefreshClock::RefreshClock(SteadyTime origin, Nanoseconds period)
    : origin_(origin), period_(period > Nanoseconds(0) ? period : PeriodOf(60)) {}

std::int64_t RefreshClock::RefreshAt(SteadyTime t) const {
    return FloorDivide((t - origin_).count(), period_.count());
}

SteadyTime RefreshClock::StartOf(std::int64_t refresh) const {
    return origin_ + refresh * period_;
}

void RefreshPeriod::RefreshBegan(SteadyTime start) {
    std::int64_t number = 0;
    if (count_ > 0) {
        const Seen& last = seen_[newest_];
        if (start <= last.start) return;  // the same refresh again, or a clock gone back
        // A gap of several periods is that many refreshes, at the period known so far.
        const double periods = static_cast<double>((start - last.start).count()) /
                               static_cast<double>(period_.count());
        number = last.number + std::max<std::int64_t>(1, std::llround(periods));
    }
    newest_ = (newest_ + 1) % kKept;
    seen_[newest_] = {start, number};
    if (count_ < kKept) ++count_;
    if (count_ < 2) return;
    const Seen& oldest = seen_[count_ < kKept ? 0 : (newest_ + 1) % kKept];
    period_ = (start - oldest.start) / (number - oldest.number);
}

SteadyTime FramePacer::NextFrameTime(SteadyTime now, const RefreshClock& clock,
                                     std::int64_t last_shown_refresh) {
    if (frames_per_second_ == 0) return now;
    const Nanoseconds frame_period = PeriodOf(frames_per_second_);
    if (std::abs(static_cast<double>(frame_period.count()) /
                     static_cast<double>(clock.Period().count()) -
                 1) <= kSameRate) {
        // One frame a refresh: the next frame goes at the refresh after the one this frame
        // went at, and never in a refresh that has shown a picture already; at once if that
        // refresh has begun (a late frame). A frame that the display did not take (a covered
        // window) does not hurry the next.
        const std::int64_t in_progress = clock.RefreshAt(now);
        if (!paced_a_frame_) {
            paced_a_frame_ = true;
            let_go_ = in_progress;
        }
        // A clock numbered afresh (a new refresh rate) numbers the refresh in progress lower.
        std::int64_t refresh = std::min(let_go_, in_progress) + 1;
        if (last_shown_refresh != kNoRefreshShown) {
            refresh = std::max(refresh, last_shown_refresh + 1);
        }
        if (clock.StartOf(refresh) <= now) refresh = in_progress;
        let_go_ = refresh;
        ideal_ = std::max(clock.StartOf(refresh), now);
        return ideal_;
    }
    if (!paced_a_frame_) {
        // The first frame of a run is paced like every other: it stays on the screen for its
        // period before the next is drawn.
        paced_a_frame_ = true;
        ideal_ = now;
    }
    const bool one_frame_a_refresh = frame_period >= clock.Period();
    ideal_ += frame_period;
    SteadyTime next = ideal_;
    if (one_frame_a_refresh) {
        // At most one frame a refresh: the frame goes to the refresh that starts nearest its
        // ideal time (up to half a period early), so that equal frame and refresh rates stay
        // in step, every frame shown for one refresh, even when the two clocks drift apart.
        next = clock.NextStart(ideal_ - clock.Period() / 2 - Nanoseconds(1));
    }
    if (next <= now) {
        // Late: the pace starts again from this frame rather than hurrying the next ones.
        ideal_ = now;
        next = now;
    }
    if (one_frame_a_refresh && last_shown_refresh != kNoRefreshShown &&
        clock.RefreshAt(next) <= last_shown_refresh) {
        // The refresh it is due in has shown a picture already: the frame stays until the
        // next refresh shows it.
        next = clock.StartOf(last_shown_refresh + 1);
    }
    return next;
}

}  // namespace platform
