// The largest window the program draws into. In a window that another program owns (a
// screensaver daemon's) the picture is scaled on the processor into the window's own pixels,
// four bytes each, which the program holds in its memory: a 16000 x 16000 window would cost
// 1 GB. 8192 x 8192 pixels (256 MB) holds an 8K screen twice over and any wall of monitors
// that a daemon covers with one window today.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int64_t kLargestWindowPixels = std::int64_t{8192} * 8192;

inline bool TooLargeToDrawInto(int width, int height) {
    return static_cast<std::int64_t>(width) * height > kLargestWindowPixels;
}

}  // namespace platform
