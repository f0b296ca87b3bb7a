// Lossless animated WebP recordings through libwebp's animation encoder: every frame in the
// exact colours of its registers, time stamps in milliseconds, so that every frame of a 60 fps
// display is kept, at about a fifth of the GIF's size.
#pragma once

#include <memory>
#include <string>

#include "export/frame_encoder.h"

namespace cs {

struct WebPSettings {
    // A window's recording takes the fastest effort, so that it keeps the display's pace;
    // headless takes a little more for a smaller file (see bench/recording_bench.cpp).
    bool fastest = false;
};

// Whether this build records WebP (it has libwebp).
bool WebPAvailable();

// Nothing, with the reason in `error`, if this build has no WebP encoder. The file is
// assembled in memory and handed to the sink whole at the end.
std::unique_ptr<FrameEncoder> MakeWebPEncoder(ByteSink sink, const WebPSettings& settings,
                                              std::string& error);

}  // namespace cs
