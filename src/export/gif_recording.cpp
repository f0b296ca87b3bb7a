#include "export/gif_recording.h"

#include "platform/services.h"

namespace cs {

namespace {
constexpr std::size_t kBufferBytes = 1 << 16;
}

GifRecording::~GifRecording() {
    // An unfinished recording leaves no file.
    recorder_.reset();
    if (file_.IsOpen()) file_.Discard();
}

bool GifRecording::Open(const std::string& path, const GifRecorderOptions& options) {
    if (!file_.Open(path)) {
        error_ = file_.Error();
        return false;
    }
    buffer_.reserve(kBufferBytes);
    // The sink runs on the encoder's thread, which alone touches the buffer and the file
    // until Finish has joined it.
    recorder_ = std::make_unique<GifRecorder>(
        [this](const std::uint8_t* bytes, std::size_t count) {
            if (buffer_.size() + count > kBufferBytes && !Flush()) return false;
            buffer_.insert(buffer_.end(), bytes, bytes + count);
            return true;
        },
        options);
    return true;
}

bool GifRecording::Flush() {
    const bool ok = file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

void GifRecording::FrameShown(const platform::PictureMemory& picture,
                              const platform::Registers& registers) {
    if (recorder_) recorder_->FrameShown(picture.data(), registers, platform::ClockMicroseconds());
}

void GifRecording::FramesEnded() {
    if (recorder_) recorder_->FramesEnded(platform::ClockMicroseconds());
}

bool GifRecording::Finish() {
    if (!recorder_) return error_.empty();
    if (recorder_->Empty()) {
        // The run ended before the display cycle finished a frame (in the field computation,
        // or in the pauses of a slow first frame): the recording holds the picture on the
        // screen, as --png does then.
        const platform::ShownPicture shown = platform::CaptureShownPicture();
        if (shown.indices.size() == kScreenBytes) {
            recorder_->FrameShown(shown.indices.data(), shown.registers,
                                  platform::ClockMicroseconds());
        }
    }
    const bool encoded = recorder_->Finish(platform::ClockMicroseconds());
    const std::string encoder_error = recorder_->Error();
    recorder_.reset();
    if (encoded && Flush() && file_.Commit()) return true;
    // The file's own reason (a full disk) says more than the encoder's, which only saw a
    // write fail.
    if (file_.Failed() || !file_.Error().empty()) {
        error_ = file_.Error();
    } else {
        file_.Fail(encoder_error);
        error_ = file_.Error();
    }
    file_.Discard();
    return false;
}

}  // namespace cs
