// The text of --keys: each character one key press, with backslash escapes for the keys
// that cannot be typed on a command line.
//
//   \0  the zero character that starts a cursor or function key: \0 and the character after
//       it are one key press of two characters, as the keyboard delivers them (\0P is Down,
//       \0O is End); a \0 at the very end is a press of the zero character alone
//   \r  Enter (13)      \e  Esc (27)      \b  Backspace (8)      \t  Tab (9)
//   \s  space           \\  a backslash   \xHH  the character with hexadecimal code HH
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The key presses the text stands for, each the characters it delivers, or nothing if an
// escape is malformed.
std::optional<std::vector<std::string>> DecodeKeyScript(std::string_view text);

// The text of the key presses, printable and free of blanks: the escapes above for the
// characters that have one, \xHH for every other character outside printable ASCII, and \x00
// for a zero character pressed alone. Nothing if a press is not one a key delivers: empty,
// longer than two characters, or two whose first is not the zero character.
std::optional<std::string> EncodeKeyScript(const std::vector<std::string>& presses);

}  // namespace platform
