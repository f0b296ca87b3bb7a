#include "platform/web/page_address.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as a form's query is written; a '%' without two hex digits stays as it is.
std::string Decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Pair {
    std::string name;
    std::string value;
};

// The decoded name=value pairs of the query, in order; empty pairs and names that begin with
// '-' (flags of the native program) are left out.
std::vector<Pair> PairsOfQuery(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<Pair> pairs;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        std::string name = Decoded(pair.substr(0, equals));
        std::string value =
            equals == std::string_view::npos ? std::string{} : Decoded(pair.substr(equals + 1));
        if (name.empty() || name.front() == '-') continue;
        pairs.push_back({std::move(name), std::move(value)});
    }
    return pairs;
}

// Digits only, no sign or blank, at most `max`: how the command line reads --seed and --fps.
bool IsWholeNumberUpTo(const std::string& text, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= max;
}

}  // namespace

std::vector<std::string> ArgumentsOfQuery(std::string_view query) {
    std::vector<std::string> arguments;
    for (const Pair& pair : PairsOfQuery(query)) {
        if (pair.name == "record") continue;  // the page's own: the form of its recordings
        if (pair.name == "seed" || pair.name == "fps") {
            arguments.push_back("--" + pair.name);
            arguments.push_back(pair.value);
        } else {
            arguments.push_back(pair.name + ":" + pair.value);
        }
    }
    return arguments;
}

std::vector<std::string> FlagErrorsOfQuery(std::string_view query) {
    // The bounds written out in the words (the page's build carries no number formatting).
    constexpr std::uint64_t kLargestSeed = std::numeric_limits<std::uint64_t>::max();
    static_assert(kLargestSeed == 18446744073709551615u);
    constexpr std::uint64_t kMostFramesASecond = 1000;
    std::vector<std::string> errors;
    for (const Pair& pair : PairsOfQuery(query)) {
        if (pair.name == "seed" && !IsWholeNumberUpTo(pair.value, kLargestSeed)) {
            errors.emplace_back("seed must be a whole number from 0 to 18446744073709551615");
        } else if (pair.name == "fps" && !IsWholeNumberUpTo(pair.value, kMostFramesASecond)) {
            errors.emplace_back(
                "fps must be a whole number from 0 to 1000 (0 = as fast as it goes)");
        } else if (pair.name == "record" && pair.value != "gif" && pair.value != "webp" &&
                   pair.value != "mp4") {
            errors.emplace_back("record must be gif, webp or mp4 (the form of a recording)");
        }
    }
    return errors;
}

}  // namespace platform
