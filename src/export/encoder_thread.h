// The encoding of a recording on a thread of its own: the frames the display shows are laid
// on the format's time line (frame_timing.h) and handed to the format's encoder, so that the
// display never waits for the encoder or the disk. What it does not know is the file: the
// encoder's bytes go to a sink (file_recording.h puts them into a file).
//
// The thread holds copies of the frames it has not yet encoded, at most a fixed number. A
// window's display must keep its pace: when that many are waiting (a slow disk), a new frame
// is dropped and the frame before it simply lasts longer. A headless run instead waits for
// the encoder, so that its file is the same on every run whatever the machine's speed.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "export/frame_encoder.h"
#include "export/frame_timing.h"
#include "platform/picture.h"

namespace cs {

struct EncoderThreadOptions {
    // True: wait for the encoder when it is behind (headless, reproducible). False: drop the
    // frame instead (a window, which must keep its pace).
    bool wait_when_behind = true;
    // Frames that may wait for the encoder.
    std::size_t queue_frames = 64;
};

class EncoderThread {
  public:
    // Starts the encoder thread, which writes the file's beginning at once.
    EncoderThread(std::unique_ptr<FrameEncoder> encoder, const EncoderThreadOptions& options);
    // Abandons an unfinished recording (the bytes given to the sink are then incomplete).
    ~EncoderThread();
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    // The display cycle showed this picture (320 x 200 indices) through these registers at
    // `microseconds` of the machine's clock.
    void FrameShown(const std::uint8_t* indices, const platform::Registers& registers,
                    std::uint64_t microseconds);
    // The display cycle shows no frames until its next cycle.
    void FramesEnded(std::uint64_t microseconds);
    // Ends the recording at `microseconds`: waits until every frame is encoded and the file
    // is complete. False if a write failed, with the reason in Error().
    bool Finish(std::uint64_t microseconds);

    // Whether no frame has been shown to the recorder yet.
    bool Empty() const { return !shown_any_; }
    // Whether a write has failed; the recording then stops taking frames.
    bool Failed() const;
    std::string Error() const;
    // Frames written to the file, and frames dropped because the encoder was behind.
    unsigned long FramesWritten() const;
    unsigned long FramesDroppedBehind() const;

  private:
    struct Slot {
        std::array<std::uint8_t, kScreenBytes> indices;
        platform::Registers registers;
        std::uint64_t at = 0;  // start on the time line, in ticks
    };

    void Encode();

    std::unique_ptr<FrameEncoder> encoder_;
    FrameTiming timing_;
    bool wait_when_behind_;
    bool shown_any_ = false;  // touched by the display's thread alone

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    std::size_t first_ = 0;  // oldest waiting slot
    std::size_t count_ = 0;  // waiting slots
    std::optional<std::uint64_t> end_at_;
    bool stop_ = false;
    bool failed_ = false;
    bool done_ = false;
    std::string error_;
    unsigned long written_ = 0;
    unsigned long dropped_behind_ = 0;
    bool finished_ = false;
    // Whether the last frame placed is the newest waiting slot (it was not dropped).
    bool last_queued_ = false;

    std::thread encoder_thread_;  // last: started once everything above exists
};

}  // namespace cs
