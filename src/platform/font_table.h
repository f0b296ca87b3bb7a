// The glyphs of the text mode's font, as the build generates them from a console font: one
// entry per character, sorted by code point.
#pragma once

#include <cstddef>

#include "platform/text_font.h"

namespace platform {

struct FontEntry {
    char32_t code_point;
    Glyph glyph;
};

extern const FontEntry kFontEntries[];
extern const std::size_t kFontEntryCount;

}  // namespace platform
