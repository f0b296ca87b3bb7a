// The contact sheet of all 69 patterns: one PNG with every field at reduced size in a grid,
// each labelled with its number, so that a pattern can be picked by eye.
#pragma once

#include <string>

namespace cs {

// Writes the sheet; on failure returns false and says why in `error`.
bool WritePatternGallery(const std::string& path, std::string& error);

}  // namespace cs
