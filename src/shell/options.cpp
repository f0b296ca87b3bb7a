#include "shell/options.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings.h"

namespace cs {

namespace {

enum class Kind { Number, Word };

struct Keyword {
    std::string_view keyword;
    std::size_t first_char;  // position of the value's first character, counted from 1
    std::size_t last_char;   // position of its last character
    Kind kind;
    // For numbers: the value is good when low <= value <= high (whole values only).
    long double low;
    long double high;
    // For words: the allowed words.
    std::array<std::string_view, 3> words;
    std::string_view message;
};

// The nine keywords, in the order in which they are tested.
constexpr std::array<Keyword, 9> kKeywords = {{
    {"Delay:", 7, 9, Kind::Number, 0, 255, {}, "The delay value is incorrect"},
    {"LPS:", 5, 9, Kind::Number, 1, 159, {}, "The LPS value is incorrect"},
    {"Mirror:", 8, 8, Kind::Number, 1, 9, {}, "The mirrors value is incorrect"},
    {"Res:", 5, 10, Kind::Word, 0, 0, {"High", "Medium", "Low"}, "The res value is incorect"},
    {"Palette:",
     9,
     21,
     Kind::Word,
     0,
     0,
     {"Simple", "Tricolor", "Bars"},
     "The palette value is incorect"},
    {"Timer:", 7, 9, Kind::Number, 0, 255, {}, "The timer value is incorrect"},
    {"Quotes:", 8, 10, Kind::Word, 0, 0, {"Off", "On", ""}, "The quote value is incorect"},
    {"Pattern:", 9, 11, Kind::Number, 0, 68, {}, "The pattern value is incorrect"},
    {"Static:", 8, 10, Kind::Number, 0, 255, {}, "The static value is incorrect"},
}};

void StoreNumber(std::string_view keyword, long double value) {
    const auto v = static_cast<unsigned>(value);
    if (keyword == "Delay:") Settings.Delay = static_cast<std::uint8_t>(v);
    if (keyword == "LPS:") Settings.LPS = static_cast<std::uint16_t>(v);
    if (keyword == "Mirror:") Settings.Mirror = static_cast<std::uint8_t>(v);
    if (keyword == "Timer:") Settings.Timer = static_cast<std::uint8_t>(v);
    if (keyword == "Pattern:") Settings.Pattern = static_cast<std::uint8_t>(v);
    if (keyword == "Static:") Settings.Static = static_cast<std::uint8_t>(v);
}

std::string& WordSetting(std::string_view keyword) {
    if (keyword == "Res:") return Settings.Res;
    if (keyword == "Palette:") return Settings.Palette;
    return Settings.Quotes;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void HandleOption(const std::string& argument, const Keyword& k, std::ostream& messages) {
    // The value is characters first_char to last_char, or as many of them as there are.
    const std::string_view value =
        std::string_view(argument).substr(k.first_char - 1, k.last_char - k.first_char + 1);
    bool good = false;
    if (k.kind == Kind::Number) {
        const long double number = ReadNumber(value);
        good = number == std::trunc(number) && number >= k.low && number <= k.high;
        if (good) StoreNumber(k.keyword, number);
    } else {
        // The word is taken whatever it is; nothing reads a wrong one, since the run stops.
        WordSetting(k.keyword) = std::string(value);
        for (std::string_view word : k.words) {
            if (!word.empty() && value == word) good = true;
        }
    }
    if (!good) {
        OptionError = "Yes";
        messages << k.message << '\n';
    }
}

}  // namespace

long double ReadNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return 0;
    }
    if (i != text.size()) return 0;
    // The text is now known to be a plain decimal number, which strtold reads the same way in
    // the "C" locale; a huge exponent gives infinity, which no range accepts.
    const std::string copy(text);
    return std::strtold(copy.c_str(), nullptr);
}

void ReadOptions(const std::vector<std::string>& arguments, std::ostream& messages) {
    for (const std::string& argument : arguments) {
        for (const Keyword& k : kKeywords) {
            if (argument.compare(0, k.keyword.size(), k.keyword) == 0 &&
                argument.size() >= k.keyword.size()) {
                HandleOption(argument, k, messages);
            }
        }
    }
}

}  // namespace cs
