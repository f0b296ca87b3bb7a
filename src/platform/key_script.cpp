#include "platform/key_script.h"

namespace platform {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the character at `i`, an escape included, and moves `i` past it. Sets `zero_key` when
// it was \0, the start of a two-character key.
std::optional<char> NextCharacter(std::string_view text, std::size_t& i, bool& zero_key) {
    zero_key = false;
    if (text[i] != '\\') return text[i++];
    if (++i == text.size()) return std::nullopt;
    switch (text[i++]) {
        case '0':
            zero_key = true;
            return '\0';
        case 'r':
            return '\r';
        case 'e':
            return '\x1b';
        case 'b':
            return '\b';
        case 't':
            return '\t';
        case 's':
            return ' ';
        case '\\':
            return '\\';
        case 'x': {
            if (i + 2 > text.size()) return std::nullopt;
            const int high = HexValue(text[i]);
            const int low = HexValue(text[i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            i += 2;
            return static_cast<char>(high * 16 + low);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::string>> DecodeKeyScript(std::string_view text) {
    std::vector<std::string> presses;
    bool zero_key = false;
    for (std::size_t i = 0; i < text.size();) {
        const bool second_of_key = zero_key;
        const std::optional<char> c = NextCharacter(text, i, zero_key);
        if (!c) return std::nullopt;
        if (second_of_key) {
            presses.back() += *c;
            zero_key = false;  // a key has two characters at most
        } else {
            presses.emplace_back(1, *c);
        }
    }
    return presses;
}

}  // namespace platform
