#include "platform/frame_capture.h"

namespace platform {

void LastFrameCapture::FrameShown(const PictureMemory& picture, const Registers& registers) {
    if (!last_frame_) {
        // The storage is obtained once; every later frame is copied into it.
        last_frame_.emplace();
        last_frame_->width = cs::kScreenWidth;
        last_frame_->height = cs::kScreenHeight;
    }
    last_frame_->indices.assign(picture.begin(), picture.end());
    last_frame_->registers = registers;
}

}  // namespace platform
