// Keys of a Windows window as the PC's keyboard delivered them to a program: the keys that
// type no text from their virtual-key code, typed text from the window's characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The characters of a pressed key that types no text (Enter, Esc, the cursor and function
// keys, ...); empty for any other key, whose text arrives as characters. With Num Lock off
// Windows itself reports the keypad as the cursor keys.
std::string_view PcCharactersOfVirtualKey(unsigned virtual_key);

// Gathers the UTF-16 units of a window's character messages into the characters the PC
// delivered: printable characters only (control characters come from their keys), a
// surrogate pair as the one character it encodes.
class CharacterInput {
  public:
    // The characters of this unit, one key press each; empty while a pair is half read.
    std::string Take(char16_t unit);

  private:
    char16_t high_surrogate_ = 0;
};

}  // namespace platform
