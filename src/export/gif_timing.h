// When each frame of a recording starts and how long it lasts, from the times at which the
// display showed its frames.
//
// A GIF frame lasts a whole number of hundredths of a second, and browsers show any delay
// below 2 hundredths as 10. So the frames are laid on a time line of hundredths: a shown frame
// gets the hundredth nearest to the moment it appeared (at least 2 after the frame before it),
// and a frame that appeared less than one hundredth after the last one kept takes that one's
// place: the recording shows the latest frame, and the one it replaces is dropped. The display
// running at up to 50 frames a second loses nothing; at 60 it loses one frame in six, each
// kept frame lasting 2 hundredths. Every frame kept starts within one hundredth of the moment
// it appeared, so the whole recording plays at the speed the display ran.
//
// Only the display cycle's frames count. The time from a cycle's last frame to the next
// cycle's first one (the field computation, a text screen) is left out: the last frame is held
// as long as the frame before it lasted, or as long as it stood if it was the only one, and the
// next cycle follows without a gap.
#pragma once

#include <cstdint>
#include <optional>

namespace cs {

class GifTiming {
  public:
    struct Placement {
        std::uint64_t at = 0;        // where on the time line, in hundredths, the frame starts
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
    // line, in hundredths (at least 2 after its start). Nothing if no frame was kept.
    std::optional<std::uint64_t> End(std::uint64_t microseconds);

  private:
    static constexpr std::uint64_t kMicrosecondsPerHundredth = 10000;
    static constexpr std::uint64_t kShortestDelay = 2;

    static std::uint64_t NearestHundredth(std::uint64_t microseconds) {
        return (microseconds + kMicrosecondsPerHundredth / 2) / kMicrosecondsPerHundredth;
    }

    // The display's time without the gaps, in microseconds: where the frame shown last started
    // and, between cycles, where the next one will start.
    std::uint64_t line_us_ = 0;
    // The clock when the frame shown last appeared, while a cycle shows frames.
    std::optional<std::uint64_t> shown_at_;
    // How long the frame before the last one stood, in the current cycle.
    std::optional<std::uint64_t> previous_length_us_;
    // Where the last kept frame starts, in hundredths.
    std::optional<std::uint64_t> kept_at_;
};

}  // namespace cs
