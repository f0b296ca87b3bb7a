// A value from the command line as a message line shows it: short, and only characters a
// terminal prints as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cs {

// The most characters of a value a message shows.
inline constexpr std::size_t kShownValueCharacters = 60;

// The value in single quotes. Printable ASCII and well-formed printable UTF-8 characters stay
// as they are; every other byte (controls, DEL, C1 controls, malformed, overlong or surrogate
// sequences) becomes \xHH. A value longer than kShownValueCharacters shown characters (an
// escape counting as its four) is cut there, with "..." and its whole length after it:
// 'aaa...' (131072 bytes).
std::string ShownValue(std::string_view value);

// A name (such as an unknown flag) as it is if it needs no change, else as ShownValue.
std::string ShownName(std::string_view name);

}  // namespace cs
