// Pictures as 8-bit indexed PNG files whose palette is the 256 colour registers, so that the
// pixel indices survive exactly.
#pragma once

#include <string>

#include "export/safe_file.h"
#include "platform/picture.h"

namespace cs {

// Writes the picture into the opened file and commits it. On failure returns false, the file
// is discarded (an earlier file of that name stays as it was) and file.Error() is the one line
// that says why; libpng's own errors and warnings end up in that line, never on stderr.
bool WriteIndexedPng(SafeFile& file, const platform::ShownPicture& picture);

// The same for a path: opens, writes and commits. On failure returns false and says why in
// `error`.
bool WriteIndexedPng(const std::string& path, const platform::ShownPicture& picture,
                     std::string& error);

// Reads an 8-bit indexed PNG back (for tests and tools); false if it is not one.
bool ReadIndexedPng(const std::string& path, platform::ShownPicture& picture, std::string& error);

}  // namespace cs
