// The limit on frames of --frames: the run ends after the N-th frame shown, as if the space
// bar had been pressed right then.
#pragma once

#include <optional>

#include "platform/key_buffer.h"

namespace platform {

class FrameLimit {
  public:
    explicit FrameLimit(std::optional<unsigned long> limit) : limit_(limit) {}

    // Called once a frame was shown, with the count of frames shown so far. At the limit the
    // key buffer is left holding a space and nothing else, as if typed now, and the result is
    // true: the frame is not paced, since the run ends.
    bool EndAfter(unsigned long frames_shown, KeyBuffer& keys);
    // True once the last frame was shown. The display cycle may still come round to another
    // frame when the pattern's time ran out in the same frame and the space was never read:
    // the run must end then, without showing it.
    bool Reached() const { return reached_; }

  private:
    std::optional<unsigned long> limit_;
    bool reached_ = false;
};

}  // namespace platform
