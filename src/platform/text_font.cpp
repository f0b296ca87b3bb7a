// PLACEHOLDER until the real font is generated: every character is a hollow box.
#include "platform/text_font.h"

namespace platform {

const Glyph& GlyphFor(char32_t character) {
    static const Glyph kBox = {0,    0,    0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                               0x42, 0x42, 0x42, 0x7E, 0,    0,    0,    0};
    static const Glyph kBlank{};
    return character == U' ' ? kBlank : kBox;
}

}  // namespace platform
