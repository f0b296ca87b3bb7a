/*
 * Turns a reached frame count into a key press.
 */
#include "platform/frame_limit.h"

namespace platform {

bool FrameLimit::EndAfter(unsigned long frames_shown, KeyBuffer& keys) {
    if (!limit_ || frames_shown < *limit_) return false;
    reached_ = true;
    // Clearing after the press would drop the space.
    keys.Clear();
    keys.Press(" ");
    return true;
}

}  // namespace platform
