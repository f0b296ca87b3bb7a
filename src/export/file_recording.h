// A recording of the running display into a file, in one of the recording formats: watches
// the machine's frames, times them by the machine's clock, encodes them on a thread of their
// own (encoder_thread.h) and writes the file whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/encoder_thread.h"
#include "export/gif_writer.h"
#include "export/recording_format.h"
#include "export/safe_file.h"
#include "platform/frame_capture.h"

namespace cs {

struct RecordingOptions {
    RecordingFormat format = RecordingFormat::Gif;
    // The GIF's picture size.
    GifShape gif_shape;
    // The video's pixel repetition (at least 2: 4:2:0 colour at 320 x 200 smears the
    // patterns).
    int video_scale = 2;
    // The display's frame rate, for the video's keyframe distance.
    unsigned fps = 60;
    // A window's recording keeps the display's pace: frames are dropped when the encoder is
    // behind, and the encoders take their fastest settings. Otherwise (headless) it waits
    // for them, and the file is the same on every run.
    bool keep_pace = false;
    std::size_t queue_frames = 64;
};

// The encoder of a format, its bytes into `sink`. Nothing, with the reason in `error`, if this
// build has no such encoder.
std::unique_ptr<FrameEncoder> MakeEncoder(const RecordingOptions& options, ByteSink sink,
                                          std::string& error);

class FileRecording final : public platform::FrameObserver {
  public:
    FileRecording() = default;
    ~FileRecording() override;
    FileRecording(const FileRecording&) = delete;
    FileRecording& operator=(const FileRecording&) = delete;

    // Creates the file's temporary (or checks the special file) and starts the encoder. False,
    // with the one line in Error(), if the file cannot be written; then nothing is recorded.
    bool Open(const std::string& path, const RecordingOptions& options);

    void FrameShown(const platform::PictureMemory& picture,
                    const platform::Registers& registers) override;
    void FramesEnded() override;

    // Ends the recording now: every frame encoded, the file in place. A recording that saw no
    // frame holds the graphics picture as it stands. False, with the one
    // line in Error(), if a write failed; no file is then left under its name (an earlier one
    // stays as it was).
    bool Finish();

    bool IsOpen() const { return recorder_ != nullptr; }
    const std::string& Path() const { return file_.Path(); }
    const std::string& Error() const { return error_; }

  private:
    bool Flush();

    SafeFile file_;
    // giflib hands over its bytes in blocks of 255 at most; they go to the file in larger
    // pieces.
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<EncoderThread> recorder_;
    std::string error_;
};

}  // namespace cs
