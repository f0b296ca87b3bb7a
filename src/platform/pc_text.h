// Typed text as the PC's keyboard delivered it: one character of the PC's character set for
// each character typed. Shared by the back ends, whatever their windows call a typed
// character.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The characters of a text input, one key press each: ASCII as it stands, any other
// character as its code in the PC's character set (code page 437), and nothing for a
// character that set lacks.
std::string PcCharactersOfText(std::string_view utf8);

}  // namespace platform
