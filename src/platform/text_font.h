// The 8 x 16 bitmap font of the text mode.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// Sixteen rows of eight pixels, the leftmost pixel in the highest bit.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

// The glyph of a character; a character the font lacks shows as a hollow box.
const Glyph& GlyphFor(char32_t character);

// Whether the font has a glyph of its own for the character.
bool HasGlyph(char32_t character);

}  // namespace platform
