// What a recording's file format does with the frames: the recorder's thread hands each kept
// frame to an encoder with its place on the format's time line, and the encoder turns them
// into the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "export/frame_timing.h"
#include "platform/picture.h"

namespace cs {

// Where the encoded bytes go, in order. Returns false when they could not be written (a full
// disk); the encoder then stops and reports the failure.
using ByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

class FrameEncoder {
  public:
    virtual ~FrameEncoder() = default;

    // The clock of the format's frames.
    virtual TimeLine Time() const = 0;
    // The file's beginning. False on a failure.
    virtual bool Begin() = 0;
    // One frame of the Screen (320 x 200 indices, row by row) through these registers, shown
    // from tick `from` to tick `to` of the time line. False on a failure.
    virtual bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                          std::uint64_t from, std::uint64_t to) = 0;
    // The file's end, after the last frame. False on a failure.
    virtual bool Finish() = 0;

    // Why it failed, in a few words.
    virtual std::string Error() const = 0;
    // Frames in the file so far (a frame too long for one of the format's frames counts as
    // each of its pieces).
    virtual unsigned long FramesWritten() const = 0;
};

// The exact 24-bit colour of every pixel of a frame, row by row (red, green, blue), each
// register widened as every picture of the program widens it, and each pixel repeated
// `scale` times across and down.
void FrameToRgb(const std::uint8_t* indices, const platform::Registers& registers, int scale,
                std::uint8_t* rgb);

}  // namespace cs
