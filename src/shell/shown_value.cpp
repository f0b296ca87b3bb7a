#include "shell/shown_value.h"

#include "platform/utf8.h"

namespace cs {

namespace {

// The length of the well-formed, printable UTF-8 character at `pos`, or 0 if the byte there
// has to be escaped.
std::size_t PrintableCharacterAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return (lead >= 0x20 && lead < 0x7F) ? 1 : 0;
    std::size_t end = pos;
    const char32_t cp = platform::NextCodePoint(text, end);
    const std::size_t length = end - pos;
    std::string canonical;
    platform::AppendUtf8(canonical, cp);
    // The decoder is lenient: a sequence is taken only if it is exactly what the code point
    // encodes to (no replacement for a malformed byte, no overlong form).
    if (canonical != text.substr(pos, length)) return 0;
    if (cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string ShownValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    std::size_t characters = 0;
    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t length = PrintableCharacterAt(value, pos);
        const std::size_t width = length > 0 ? 1 : 4;
        if (characters + width > kShownValueCharacters) break;
        if (length > 0) {
            shown.append(value.substr(pos, length));
            pos += length;
        } else {
            const auto byte = static_cast<unsigned char>(value[pos++]);
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
        characters += width;
    }
    if (pos < value.size())
        return "'" + shown + "...' (" + std::to_string(value.size()) + " bytes)";
    return "'" + shown + "'";
}

std::string ShownName(std::string_view name) {
    std::string shown = ShownValue(name);
    if (shown.size() == name.size() + 2 && shown.compare(1, name.size(), name) == 0) {
        return std::string(name);
    }
    return shown;
}

}  // namespace cs
