// Keys of a Wayland keyboard as the PC's keyboard delivered them to a program. The compositor
// sends key codes and a keymap; xkbcommon turns them into a key symbol and the text it types,
// with the layout, Shift and Num Lock applied. The keys that type no text are named here (the
// characters every back end shares are in pc_keys.h), the typed text goes through
// PcCharactersOfText (pc_text.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What one pressed key delivers, from its key symbol (an xkb_keysym_t) and the UTF-8 text
// xkbcommon says it types (empty for none). A key that types no text but is a PC key (Enter,
// the cursor and function keys, the keypad without Num Lock, which xkbcommon names KP_Up and
// so on) gives its PC characters; a key that types text gives that text in the PC's
// character set; any other key nothing.
std::string PcCharactersOfKeySym(std::uint32_t keysym, std::string_view typed_utf8);

// Alt+Enter switches between full screen and window; the program never sees it.
bool IsFullScreenToggle(std::uint32_t keysym, bool alt);

// Print Screen saves the picture (with Shift, starts or stops a recording), as in every window.
bool IsPrintScreen(std::uint32_t keysym);

}  // namespace platform
