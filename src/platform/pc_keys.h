// What the PC's keyboard delivered to a program for the keys that type no text, whatever
// keyboard the back end reads: their control character, or a zero followed by their scan
// code. Each back end only names the key (typed text: pc_text.h).
#pragma once

#include <string_view>

namespace platform {

// The keys that type no text.
enum class PcKey {
    Enter,
    Escape,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// The characters the key delivers: "\r" for Enter, "\0H" for Up, and so on.
std::string_view PcCharactersOf(PcKey key);

}  // namespace platform
