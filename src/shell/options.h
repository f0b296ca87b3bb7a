// The program's own keyword options: keyword, colon, value, such as Delay:10 or Res:Low.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings.h"
#include "platform/text_out.h"

namespace cs {

enum class OptionKind { Number, Word };

// The setting an option writes: a number of either width, or a word.
using OptionSetting = std::variant<std::uint8_t SettingsRecord::*, std::uint16_t SettingsRecord::*,
                                   std::string SettingsRecord::*>;

// One keyword option, as a row of the table that ReadOptions walks and --help describes.
struct KeywordOption {
    std::string_view keyword;  // with its colon; case matters
    std::size_t first_char;    // position of the value's first character, counted from 1
    std::size_t last_char;     // position of its last character
    OptionKind kind;
    // Numbers: the value is good when low <= value <= high (whole values only).
    long double low;
    long double high;
    // Words: the allowed words (an empty entry allows nothing).
    std::array<std::string_view, 3> words;
    OptionSetting setting;     // what a good value (or any word) is stored in
    std::string_view message;  // the line written when the value is wrong
    std::string_view usage;    // how --help shows it, such as "Delay:N"
    std::string_view help;     // its one line in --help
    // Its dashed twin ("--delay"), for settings dialogs that write switches only: "--delay 10"
    // is read as the argument "Delay:10", in its place among the arguments.
    std::string_view twin;
};

// The nine keywords, in the order in which they are tested.
std::span<const KeywordOption> KeywordOptions();

// Reads every argument in order, overrides the settings and writes one message line for
// each wrong option (which also sets OptionError to "Yes"). Arguments that match no keyword
// are skipped without a message.
void ReadOptions(const std::vector<std::string>& arguments, platform::TextOut& messages);

// The option whose message is this line (without its line end), or none: for explaining a
// wrong setting by the option's usage and range.
const KeywordOption* OptionOfMessage(std::string_view message);

// The value of a number option's text: an optional sign, digits with an optional point and
// fraction, and an optional exponent. Anything that is not wholly such a number is 0.
long double ReadNumber(std::string_view text);

// Whether the text is wholly such a number (ReadNumber gives 0 for any other text).
bool IsNumberText(std::string_view text);

}  // namespace cs
