// The contact sheet of all 69 patterns: one PNG with every field at reduced size in a grid,
// each labelled with its number, so that a pattern can be picked by eye.
#pragma once

#include <string>

#include "export/safe_file.h"

namespace cs {

// Draws the sheet into the opened file and commits it; on failure (an ending signal during
// the drawing included) returns false with the reason in file.Error(), the file discarded.
bool WritePatternGallery(SafeFile& file);

// The same for a path; on failure returns false and says why in `error`.
bool WritePatternGallery(const std::string& path, std::string& error);

}  // namespace cs
