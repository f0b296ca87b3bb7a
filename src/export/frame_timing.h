// When each frame of a recording starts and how long it lasts, from the times at which the
// display showed its frames.
//
// A file's frames last whole ticks of its format's clock: a GIF frame whole hundredths of a
// second, and browsers show any GIF delay below 2 hundredths as 10; a WebP or MP4 frame whole
// milliseconds. So the frames are laid on a time line of ticks: a shown frame gets the tick
// nearest to the moment it appeared (at least the shortest length after the frame before it),
// and a frame that appeared less than one tick after the last one kept takes that one's
// place: the recording shows the latest frame, and the one it replaces is dropped. In
// hundredths, the display running at up to 50 frames a second loses nothing; at 60 it loses
// one frame in six, each kept frame lasting 2 hundredths. In milliseconds every frame up to
// 1000 a second is kept. Every frame kept starts within one tick of the moment it appeared,
// so the whole recording plays at the speed the display ran.
//
// Only the display cycle's frames count. The time from a cycle's last frame to the next
// cycle's first one (the field computation, a text screen) is left out: the last frame is held
// as long as the frame before it lasted, or as long as it stood if it was the only one, and the
// next cycle follows without a gap.
#pragma once

#include <cstdint>
#include <optional>

namespace cs {

// The clock of a file's frames.
struct TimeLine {
    std::uint64_t tick_us;         // one tick, in microseconds
    std::uint64_t shortest_ticks;  // the shortest length of a frame
};

// GIF delays: hundredths, at least 2.
inline constexpr TimeLine kGifTimeLine{10000, 2};
// WebP and MP4 time stamps: milliseconds.
inline constexpr TimeLine kMillisecondTimeLine{1000, 1};

class FrameTiming {
  public:
    explicit FrameTiming(TimeLine line) : line_(line) {}

    struct Placement {
        std::uint64_t at = 0;        // where on the time line, in ticks, the frame starts
        bool replaces_last = false;  // it takes the place of the last frame placed
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    // A frame was shown at `microseconds` (any clock that never goes back): where the
    // recording shows it.
    Placement FrameShown(std::uint64_t microseconds);
    // The display cycle shows no more frames for now (a field computation or a screen
    // follows).
    void FramesEnded(std::uint64_t microseconds);
    // The end of the recording at `microseconds`: the end of the last kept frame on the time
    // line, in ticks (at least the shortest length after its start). Nothing if no frame was
    // kept.
    std::optional<std::uint64_t> End(std::uint64_t microseconds);
    // The end of a recording stopped by hand at `microseconds`: the last frame was on the
    // screen until then, however short, so it is held that long and no longer (End holds a
    // frame the run cut short as long as the one before it). A last frame kept that would
    // still run past the stop's tick after its shortest length is left out, the frame before
    // it lasting to the stop: so the recording ends at the stop, within half a tick.
    struct Stop {
        std::uint64_t end = 0;    // the end of the recording on the time line, in ticks
        bool drops_last = false;  // the last frame kept is left out
        friend bool operator==(const Stop&, const Stop&) = default;
    };
    std::optional<Stop> Stopped(std::uint64_t microseconds);

  private:
    std::uint64_t NearestTick(std::uint64_t microseconds) const {
        return (microseconds + line_.tick_us / 2) / line_.tick_us;
    }

    TimeLine line_;

    // The display's time without the gaps, in microseconds: where the frame shown last started
    // and, between cycles, where the next one will start.
    std::uint64_t line_us_ = 0;
    // The clock when the frame shown last appeared, while a cycle shows frames.
    std::optional<std::uint64_t> shown_at_;
    // How long the frame before the last one stood, in the current cycle.
    std::optional<std::uint64_t> previous_length_us_;
    // Where the last kept frame starts, in ticks, and the kept frame before it.
    std::optional<std::uint64_t> kept_at_;
    std::optional<std::uint64_t> before_kept_at_;
};

}  // namespace cs
