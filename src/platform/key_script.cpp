#include "platform/key_script.h"

namespace platform {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> DecodeKeyScript(std::string_view text) {
    std::string keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            keys += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '0':
                keys += '\0';
                break;
            case 'r':
                keys += '\r';
                break;
            case 'e':
                keys += '\x1b';
                break;
            case 'b':
                keys += '\b';
                break;
            case 't':
                keys += '\t';
                break;
            case 's':
                keys += ' ';
                break;
            case '\\':
                keys += '\\';
                break;
            case 'x': {
                if (i + 2 >= text.size()) return std::nullopt;
                const int high = HexValue(text[i + 1]);
                const int low = HexValue(text[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                keys += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return keys;
}

}  // namespace platform
