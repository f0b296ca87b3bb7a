#include "shell/options.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/settings.h"

namespace cs {

namespace {

using Record = SettingsRecord;
using enum OptionKind;

// clang-format off
constexpr std::array<KeywordOption, 9> kKeywords = {{
    // keyword   chars   kind    low  high  words                           setting
    //      message when wrong
    //      usage and text in --help
    //      dashed twin
    {"Delay:",   7,  9,  Number, 0,   255,  {},                             &Record::Delay,
         "The delay value is incorrect",
         "Delay:N", "pause before each drawn line, 0 to 255 ms (default 0)",
         "--delay"},
    {"LPS:",     5,  9,  Number, 1,   159,  {},                             &Record::LPS,
         "The LPS value is incorrect",
         "LPS:N", "lines drawn per palette shift, 1 to 159 (default 100)",
         "--lps"},
    {"Mirror:",  8,  8,  Number, 1,   9,    {},                             &Record::Mirror,
         "The mirrors value is incorrect",
         "Mirror:N", "mirror mode, 1 to 9 (default 1)",
         "--mirror"},
    {"Res:",     5,  10, Word,   0,   0,    {"High", "Medium", "Low"},      &Record::Res,
         "The res value is incorect",
         "Res:WORD", "High, Medium or Low (default High)",
         "--res"},
    {"Palette:", 9,  21, Word,   0,   0,    {"Simple", "Tricolor", "Bars"}, &Record::Palette,
         "The palette value is incorect",
         "Palette:WORD", "Simple, Tricolor or Bars (default Tricolor)",
         "--palette"},
    {"Timer:",   7,  9,  Number, 0,   255,  {},                             &Record::Timer,
         "The timer value is incorrect",
         "Timer:N", "minutes per pattern, 0 to 255 (default 1)",
         "--timer"},
    {"Quotes:",  8,  10, Word,   0,   0,    {"Off", "On", ""},              &Record::Quotes,
         "The quote value is incorect",
         "Quotes:WORD", "On or Off: a quotation at exit (default On)",
         "--quotes"},
    {"Pattern:", 9,  11, Number, 0,   68,   {},                             &Record::Pattern,
         "The pattern value is incorrect",
         "Pattern:N", "the first pattern, 0 to 68 (default random)",
         "--pattern"},
    {"Static:",  8,  10, Number, 0,   255,  {},                             &Record::Static,
         "The static value is incorrect",
         "Static:N", "static level, 0 to 255 (default 0)",
         "--static"},
}};
// clang-format on

// A word option writes a text setting and a number option a number: a row that mixes them
// up is stopped when the program is compiled.
constexpr bool KindsMatchSettings() {
    for (const KeywordOption& k : kKeywords) {
        const bool word_setting = std::holds_alternative<std::string Record::*>(k.setting);
        if (word_setting != (k.kind == Word)) return false;
    }
    return true;
}
static_assert(KindsMatchSettings());

void StoreNumber(const OptionSetting& setting, long double value) {
    const auto v = static_cast<unsigned>(value);
    if (const auto* byte = std::get_if<std::uint8_t Record::*>(&setting)) {
        Settings.*(*byte) = static_cast<std::uint8_t>(v);
    } else if (const auto* word = std::get_if<std::uint16_t Record::*>(&setting)) {
        Settings.*(*word) = static_cast<std::uint16_t>(v);
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void HandleOption(const std::string& argument, const KeywordOption& k,
                  platform::TextOut& messages) {
    // The value is characters first_char to last_char, or as many of them as there are.
    const std::string_view value =
        std::string_view(argument).substr(k.first_char - 1, k.last_char - k.first_char + 1);
    bool good = false;
    if (k.kind == Number) {
        const long double number = ReadNumber(value);
        good = number == std::trunc(number) && number >= k.low && number <= k.high;
        if (good) StoreNumber(k.setting, number);
    } else {
        // The word is taken whatever it is; nothing reads a wrong one, since the run stops.
        Settings.*std::get<std::string Record::*>(k.setting) = std::string(value);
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

bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == text.size();
}

long double ReadNumber(std::string_view text) {
    if (!IsNumberText(text)) return 0;
    // The text is now known to be a plain decimal number, which strtold reads the same way in
    // the "C" locale; a huge exponent gives infinity, which no range accepts.
    const std::string copy(text);
    return std::strtold(copy.c_str(), nullptr);
}

std::span<const KeywordOption> KeywordOptions() {
    return kKeywords;
}

const KeywordOption* OptionOfMessage(std::string_view message) {
    for (const KeywordOption& k : kKeywords) {
        if (k.message == message) return &k;
    }
    return nullptr;
}

void ReadOptions(const std::vector<std::string>& arguments, platform::TextOut& messages) {
    for (const std::string& argument : arguments) {
        for (const KeywordOption& k : kKeywords) {
            if (argument.compare(0, k.keyword.size(), k.keyword) == 0 &&
                argument.size() >= k.keyword.size()) {
                HandleOption(argument, k, messages);
            }
        }
    }
}

}  // namespace cs
