// Watchers of the frames the display shows. The display cycle tells the machine of each
// finished frame, and the machine passes it on, picture and registers as they stand at that
// moment, to every watcher: the capture of the last frame for --png, and anything else that
// records what the display shows.
#pragma once

#include <optional>

#include "platform/picture.h"

namespace platform {

class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    // Called once per frame shown, before the frame is paced; must not keep the references.
    virtual void FrameShown(const PictureMemory& picture, const Registers& registers) = 0;
    // Called when the display cycle leaves its frames: until the next FrameShown the Screen
    // shows a field computation or a text screen, which are not frames of the display.
    virtual void FramesEnded() {}
};

// Keeps a copy of the last frame shown, so that it can be exported when the run ends.
class LastFrameCapture : public FrameObserver {
  public:
    void FrameShown(const PictureMemory& picture, const Registers& registers) override;
    // The last frame, or nothing if no frame was shown yet.
    const std::optional<ShownPicture>& LastFrame() const { return last_frame_; }

  private:
    std::optional<ShownPicture> last_frame_;
};

}  // namespace platform
