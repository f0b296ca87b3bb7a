#include "export/frame_timing.h"

#include <algorithm>

namespace cs {

FrameTiming::Placement FrameTiming::FrameShown(std::uint64_t microseconds) {
    if (shown_at_) {
        const std::uint64_t length = microseconds - std::min(microseconds, *shown_at_);
        line_us_ += length;
        previous_length_us_ = length;
    }
    shown_at_ = microseconds;

    if (kept_at_ && line_us_ < (*kept_at_ + 1) * line_.tick_us) {
        return {*kept_at_, true};
    }
    const std::uint64_t at = kept_at_
                                 ? std::max(NearestTick(line_us_), *kept_at_ + line_.shortest_ticks)
                                 : NearestTick(line_us_);
    before_kept_at_ = kept_at_;
    kept_at_ = at;
    return {at, false};
}

void FrameTiming::FramesEnded(std::uint64_t microseconds) {
    if (!shown_at_) return;
    // The last frame stood until now, but the wait before the next frame of a running cycle
    // comes after the drawing of that frame: a cycle ended by a key or the frame limit cut its
    // last frame short. It is held as long as the frame before it.
    const std::uint64_t stood = microseconds - std::min(microseconds, *shown_at_);
    line_us_ += std::max(stood, previous_length_us_.value_or(0));
    shown_at_.reset();
    previous_length_us_.reset();
}

std::optional<std::uint64_t> FrameTiming::End(std::uint64_t microseconds) {
    FramesEnded(microseconds);
    if (!kept_at_) return std::nullopt;
    return std::max(NearestTick(line_us_), *kept_at_ + line_.shortest_ticks);
}

std::optional<FrameTiming::Stop> FrameTiming::Stopped(std::uint64_t microseconds) {
    if (shown_at_) {
        line_us_ += microseconds - std::min(microseconds, *shown_at_);
        shown_at_.reset();
        previous_length_us_.reset();
    }
    if (!kept_at_) return std::nullopt;
    const std::uint64_t stop = NearestTick(line_us_);
    if (stop >= *kept_at_ + line_.shortest_ticks) return Stop{stop, false};
    // The last frame kept would run past the stop (it starts up to a tick late and lasts at
    // least the shortest length): the one before it lasts to the stop instead, if it can.
    if (before_kept_at_ && stop >= *before_kept_at_ + line_.shortest_ticks) return Stop{stop, true};
    return Stop{*kept_at_ + line_.shortest_ticks, false};
}

}  // namespace cs
