// An 8-bit indexed PNG encoded in memory without any library: the pixel rows in deflate's
// stored (uncompressed) blocks. Larger than a compressed file (about 64 KB for a 320 x 200
// picture), but any PNG reader reads it, and it needs nothing but this file, so that builds
// without libpng (the page in the browser) write the same pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture.h"

namespace cs {

// The picture's indices as the pixels and its registers, widened to 8 bits, as the palette.
std::vector<std::uint8_t> EncodeIndexedPng(const platform::ShownPicture& picture);

}  // namespace cs
