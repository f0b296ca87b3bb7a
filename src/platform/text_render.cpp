/*
 * Turns a grid of text cells into one indexed picture, looking up a glyph and an ink register for
 * each cell and writing its pixels straight to their final place.
 */
#include "platform/text_render.h"

#include "platform/text_font.h"

namespace platform {

ShownPicture RenderTextScreen(const TextCells& text, const Registers& registers) {
    ShownPicture shown;
    shown.width = kTextColumns * kGlyphWidth;
    shown.height = kTextRows * kGlyphHeight;
    shown.indices.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
    shown.registers = registers;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = text[row * kTextColumns + column];
            const Glyph& glyph = GlyphFor(cell.character);
            const std::uint8_t ink = TextColourRegister(cell.colour);
            for (int gy = 0; gy < kGlyphHeight; ++gy) {
                std::uint8_t* out =
                    &shown.indices[static_cast<std::size_t>(row * kGlyphHeight + gy) * shown.width +
                                   column * kGlyphWidth];
                for (int gx = 0; gx < kGlyphWidth; ++gx) {
                    // Bit 7 is the leftmost pixel.
                    out[gx] = (glyph[gy] & (0x80 >> gx)) ? ink : 0;
                }
            }
        }
    }
    return shown;
}

}  // namespace platform
