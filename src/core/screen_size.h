// The size of the graphics mode's picture, which every surface, the pattern field and the
// picture memory share: 320 columns of 200 rows, one byte a pixel.
#pragma once

#include <cstddef>

namespace cs {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenBytes = std::size_t{kScreenWidth} * kScreenHeight;

}  // namespace cs
