// The text of --keys: each character one key press, with backslash escapes for the keys
// that cannot be typed on a command line.
//
//   \0  the zero character that starts a cursor or function key (\0P is Down, \0O is End)
//   \r  Enter (13)      \e  Esc (27)      \b  Backspace (8)      \t  Tab (9)
//   \s  space           \\  a backslash   \xHH  the character with hexadecimal code HH
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The characters the text stands for, or nothing if an escape is malformed.
std::optional<std::string> DecodeKeyScript(std::string_view text);

}  // namespace platform
