/*
 * Decodes typed UTF-8 and turns each character into one byte of code page 437, found by its
 * position in a table of the upper 128 codes.
 */
#include "platform/pc_text.h"

#include "platform/utf8.h"

namespace platform {

namespace {

// Code page 437 from 0x80 to 0xFF, sixteen characters a line.
constexpr std::u32string_view kCodePage437High =
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

}  // namespace

std::string PcCharactersOfText(std::string_view utf8) {
    std::string characters;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp == kReplacementCharacter) continue;
        if (cp >= 0x20 && cp < 0x7F) {
            characters += static_cast<char>(cp);
            continue;
        }
        // "é" is at index 2 and becomes 0x82. Control characters and 0x7F are not in the table, so
        // they add nothing.
        const std::size_t high = kCodePage437High.find(cp);
        if (high != std::u32string_view::npos) {
            characters += static_cast<char>(0x80 + high);
        }
    }
    return characters;
}

}  // namespace platform
