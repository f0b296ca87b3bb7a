// MP4 recordings for sharing: H.264 in 4:2:0 colour through libavcodec, libavformat and
// libswscale. Not exact (the GIF and the WebP are), but every site and player takes it.
//
// The picture is first repeated 2 (or more) times across and down: at 320 x 200, 4:2:0 colour
// averages every 2 x 2 pixels and the busy patterns fall apart. Its pixels are marked 5:6,
// the Screen's own shape, so that players show it at 4:3 without the cost of repeating rows.
// BT.709 colour in limited range, tagged as such; a keyframe at least every 2 s; the index at
// the front of the file (+faststart), so that it plays while it loads.
#pragma once

#include <memory>
#include <string>

#include "export/frame_encoder.h"

namespace cs {

struct Mp4Settings {
    int scale = 2;         // pixel repetition
    unsigned fps = 60;     // the display's frame rate: the keyframe distance is twice it
    bool fastest = false;  // a window: the encoder's fast preset, to keep the pace
};

// Whether this build records MP4 (it was built with libavcodec).
bool Mp4Available();

// Nothing, with the reason in `error`, if this build has no video. The file is laid out in
// memory (the index goes to its front at the end) and handed to the sink whole.
std::unique_ptr<FrameEncoder> MakeMp4Encoder(ByteSink sink, const Mp4Settings& settings,
                                             std::string& error);

}  // namespace cs
