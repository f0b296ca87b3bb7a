#include "platform/text_font.h"

#include <algorithm>

#include "platform/font_table.h"

namespace platform {

namespace {

// What a character that the font lacks looks like: an outline the size of a capital letter,
// so that a missing glyph is seen as missing rather than as a blank.
constexpr Glyph kHollowBox = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                              0x42, 0x42, 0x42, 0x7E, 0x00, 0x00, 0x00, 0x00};

const FontEntry* FindEntry(char32_t character) {
    const FontEntry* begin = kFontEntries;
    const FontEntry* end = kFontEntries + kFontEntryCount;
    const FontEntry* found =
        std::lower_bound(begin, end, character,
                         [](const FontEntry& entry, char32_t c) { return entry.code_point < c; });
    return found != end && found->code_point == character ? found : nullptr;
}

}  // namespace

const Glyph& GlyphFor(char32_t character) {
    const FontEntry* entry = FindEntry(character);
    return entry ? entry->glyph : kHollowBox;
}

bool HasGlyph(char32_t character) {
    return FindEntry(character) != nullptr;
}

}  // namespace platform
