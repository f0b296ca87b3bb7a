// Pictures as 8-bit indexed PNG files whose palette is the 256 colour registers, so that the
// pixel indices survive exactly.
#pragma once

#include <string>

#include "platform/machine.h"

namespace cs {

// Writes the picture; on failure returns false and says why in `error`.
bool WriteIndexedPng(const std::string& path, const platform::ShownPicture& picture,
                     std::string& error);

// Reads an 8-bit indexed PNG back (for tests and tools); false if it is not one.
bool ReadIndexedPng(const std::string& path, platform::ShownPicture& picture, std::string& error);

}  // namespace cs
