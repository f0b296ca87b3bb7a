/*
 * Takes the base from the prefix and converts the rest, accepting it only if every character was
 * used.
 */
#include "platform/window_id.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace platform {

std::optional<unsigned long> ParseWindowId(std::string_view text) {
    unsigned base = 10;
    std::size_t start = 0;
    // A bare "0x" is too short for this branch, goes on as octal and fails at the "x"; a lone "0"
    // stays decimal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        start = 1;
    }
    if (start == text.size()) return std::nullopt;
    unsigned long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + start, end, value, static_cast<int>(base));
    // X resource IDs are 29 bits; anything beyond 32 is not an ID at all.
    if (ec != std::errc() || ptr != end || value > 0xFFFFFFFFul) return std::nullopt;
    return value;
}

}  // namespace platform
