// Animated GIF files of the display: every frame the Screen's 320 x 200 colour indices
// exactly, each with a colour table of its own that is the 256 colour registers as they stood
// (widened as every picture of the program widens them), looping forever.
//
// The encoding is giflib's; this file only lays the frames out. Frames are written as they
// come, so a recording of any length needs the memory of one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screen_size.h"
#include "export/frame_encoder.h"
#include "platform/picture.h"

struct GifFileType;
struct ColorMapObject;

namespace cs {

// The picture size of a recording. The exact form is the Screen itself; the 4:3 forms repeat
// pixels (nearest neighbour) so that the picture has the shape it has on a monitor, since no
// GIF viewer honours a pixel shape.
struct GifShape {
    int width = kScreenWidth;
    int height = kScreenHeight;

    static GifShape Exact() { return {}; }
    // 320 N x 240 N: N = 2 gives 640 x 480.
    static GifShape FourThree(int n) { return {kScreenWidth * n, 240 * n}; }
    friend bool operator==(const GifShape&, const GifShape&) = default;
};

// The longest delay one GIF frame can carry, in hundredths of a second.
inline constexpr unsigned kLongestGifDelay = 65535;

class GifWriter {
  public:
    GifWriter(ByteSink sink, GifShape shape);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The file's header and the loop-forever extension. False on a failed write.
    bool Begin();
    // One frame of the Screen (320 x 200 indices, row by row) shown for `delay` hundredths of
    // a second (at most kLongestGifDelay). False on a failed write.
    bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                  unsigned delay);
    // The file's trailer. False on a failed write.
    bool Finish();

    bool Failed() const { return failed_; }
    // Why it failed, in a few words.
    const std::string& Error() const { return error_; }
    GifShape Shape() const { return shape_; }

  private:
    static int Output(GifFileType* gif, const std::uint8_t* bytes, int count);
    bool Fail(int gif_error);
    // The source row and column of each row and column of the recorded picture.
    void BuildPixelMaps();

    ByteSink sink_;
    GifShape shape_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* colours_ = nullptr;
    std::vector<int> source_row_;
    std::vector<int> source_column_;
    std::vector<std::uint8_t> line_;
    bool failed_ = false;
    std::string error_;
};

// The GIF as a recording's format: delays in hundredths, and a frame that lasts longer than
// one delay can carry split into repeats of it.
std::unique_ptr<FrameEncoder> MakeGifEncoder(ByteSink sink, GifShape shape);

}  // namespace cs
