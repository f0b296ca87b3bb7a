/*
 * Turns key presses into escaped text and back, so that decoding an encoded script gives the same
 * presses. Decoding reads one character at a time and carries a single flag from one to the next:
 * whether a \0 has just opened a two-character press. Encoding chooses between \0 and \x00 for a
 * zero character so that this flag comes out right.
 */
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
        // Leaves zero_key false even for \x00, which therefore stays a press of its own.
        case 'x': {
            // Both digits must be there before either is read: a text ending in \x4 is malformed.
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

void AppendEscaped(std::string& text, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (c) {
        case '\0':
            text += "\\0";
            return;
        case '\r':
            text += "\\r";
            return;
        case '\x1b':
            text += "\\e";
            return;
        case '\b':
            text += "\\b";
            return;
        case '\t':
            text += "\\t";
            return;
        case ' ':
            text += "\\s";
            return;
        case '\\':
            text += "\\\\";
            return;
        default:
            break;
    }
    // Where char is signed, 0xE9 would be negative and its shift would index before kHex; as 233
    // it gives digits 14 and 9, written \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
        text += c;
    } else {
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
}

}  // namespace

std::optional<std::string> EncodeKeyScript(const std::vector<std::string>& presses) {
    std::string text;
    for (const std::string& press : presses) {
        if (press.size() == 2 && press[0] == '\0') {
            AppendEscaped(text, press[0]);  // \0: the start of a two-character key
            AppendEscaped(text, press[1]);
        } else if (press == std::string(1, '\0')) {
            text += "\\x00";  // a zero character alone, which \0 would join to the next press
        } else if (press.size() == 1) {
            AppendEscaped(text, press[0]);
        } else {
            // One press that cannot be written discards the whole text, not just itself.
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::vector<std::string>> DecodeKeyScript(std::string_view text) {
    std::vector<std::string> presses;
    bool zero_key = false;
    for (std::size_t i = 0; i < text.size();) {
        // Saved first, because NextCharacter overwrites zero_key. For \0P the first pass adds a
        // press holding the zero, and the second appends P to it.
        const bool second_of_key = zero_key;
        const std::optional<char> c = NextCharacter(text, i, zero_key);
        if (!c) return std::nullopt;
        if (second_of_key) {
            // There is a last press to extend, since zero_key is only true here after a pass that
            // added one.
            presses.back() += *c;
            zero_key = false;  // a key has two characters at most
        } else {
            presses.emplace_back(1, *c);
        }
    }
    return presses;
}

}  // namespace platform
