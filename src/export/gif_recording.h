// A GIF recording of the running display into a file: watches the machine's frames, times
// them by the machine's clock and writes the file whole or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/gif_recorder.h"
#include "export/safe_file.h"
#include "platform/frame_capture.h"

namespace cs {

class GifRecording final : public platform::FrameObserver {
  public:
    GifRecording() = default;
    ~GifRecording() override;
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;

    // Creates the file's temporary (or checks the special file) and starts the encoder. False,
    // with the one line in Error(), if the file cannot be written; then nothing is recorded.
    bool Open(const std::string& path, const GifRecorderOptions& options);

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
    std::unique_ptr<GifRecorder> recorder_;
    std::string error_;
};

}  // namespace cs
