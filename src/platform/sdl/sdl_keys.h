// Keys of an SDL window as the PC's keyboard delivered them to a program: printable keys as
// their character, Enter, Esc, Backspace and Tab as their control character, and the cursor,
// editing and function keys as a zero character followed by the key's scan code (the
// translation every back end shares is in pc_keys.h).
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/pc_text.h"

namespace platform {

// The characters of a pressed key that does not type text (printable characters arrive as
// text input instead, with the keyboard layout and Shift applied). Empty if the key delivers
// nothing. `modifiers` are SDL's: with Num Lock off the keypad is a second set of cursor
// keys, with it on the keypad types digits as text.
std::string_view PcCharactersOfKey(SDL_Keycode key, std::uint16_t modifiers);

// Alt+Enter switches between full screen and window; the program never sees it.
bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers);

// PcCharactersOfText (platform/pc_text.h) turns SDL's text input into the PC's characters.

}  // namespace platform
