#include "export/file_recording.h"

#include "export/cgif_encoder.h"
#include "export/mp4_encoder.h"
#include "export/webp_encoder.h"
#include "platform/services.h"

namespace cs {

namespace {
constexpr std::size_t kBufferBytes = 1 << 16;
}

std::unique_ptr<FrameEncoder> MakeEncoder(const RecordingOptions& options, ByteSink sink,
                                          std::string& error) {
    switch (options.format) {
        case RecordingFormat::WebP:
            return MakeWebPEncoder(std::move(sink), WebPSettings{options.keep_pace}, error);
        case RecordingFormat::Mp4:
            return MakeMp4Encoder(std::move(sink),
                                  Mp4Settings{options.video_scale, options.fps, options.keep_pace},
                                  error);
        case RecordingFormat::Gif:
            break;
    }
#if CHROMASWIRLER_GIF_CGIF
    return MakeCgifEncoder(std::move(sink), options.gif_shape, error);
#else
    return MakeGifEncoder(std::move(sink), options.gif_shape);
#endif
}

FileRecording::~FileRecording() {
    // An unfinished recording leaves no file.
    recorder_.reset();
    if (file_.IsOpen()) file_.Discard();
}

bool FileRecording::Open(const std::string& path, const RecordingOptions& options) {
    // The sink runs on the encoder's thread, which alone touches the buffer and the file
    // until Finish has joined it.
    auto encoder = MakeEncoder(
        options,
        [this](const std::uint8_t* bytes, std::size_t count) {
            if (count >= kBufferBytes) {
                // A whole file at once (WebP and MP4 are assembled at their end).
                return Flush() && file_.Write(bytes, count);
            }
            if (buffer_.size() + count > kBufferBytes && !Flush()) return false;
            buffer_.insert(buffer_.end(), bytes, bytes + count);
            return true;
        },
        error_);
    if (!encoder) return false;
    if (!file_.Open(path)) {
        error_ = file_.Error();
        return false;
    }
    buffer_.reserve(kBufferBytes);
    recorder_ = std::make_unique<EncoderThread>(
        std::move(encoder), EncoderThreadOptions{!options.keep_pace, options.queue_frames});
    return true;
}

bool FileRecording::Flush() {
    const bool ok = file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

void FileRecording::FrameShown(const platform::PictureMemory& picture,
                               const platform::Registers& registers) {
    if (recorder_) recorder_->FrameShown(picture.data(), registers, platform::ClockMicroseconds());
}

void FileRecording::FramesEnded() {
    if (recorder_) recorder_->FramesEnded(platform::ClockMicroseconds());
}

bool FileRecording::Finish() {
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
