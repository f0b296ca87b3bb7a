// Keys of a web page as the PC's keyboard delivered them to a program. A browser names every
// key event by its meaning (KeyboardEvent.key: "a", "A", "Enter", "ArrowUp", "F1"), with the
// keyboard layout and Shift already applied, so one table covers both what SDL splits into
// key and text events.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The characters of the key the page was told of: a printable character as itself in the
// PC's character set (code page 437), Enter, Esc, Backspace and Tab as their control character, the
// cursor, editing and function keys as a zero character followed by the key's scan code. Empty if
// the key delivers nothing (Shift alone, a dead key, a character the PC's keyboard could not type).
std::string PcCharactersOfKeyName(std::string_view key);

// F (either case) switches the page into and out of full screen; the program never sees it.
bool IsFullScreenKey(std::string_view key);

}  // namespace platform
