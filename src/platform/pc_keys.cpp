#include "platform/pc_keys.h"

#include <array>

namespace platform {

namespace {

using namespace std::string_view_literals;

// In the order of PcKey: a control character, or a zero followed by the key's scan code.
// clang-format off
constexpr std::array<std::string_view, 26> kCharacters = {
    "\r"sv,       // Enter, 13
    "\x1b"sv,     // Esc, 27
    "\b"sv,       // Backspace, 8
    "\t"sv,       // Tab, 9
    "\0H"sv,      // Up, scan code 0x48
    "\0P"sv,      // Down, 0x50
    "\0K"sv,      // Left, 0x4B
    "\0M"sv,      // Right, 0x4D
    "\0G"sv,      // Home, 0x47
    "\0O"sv,      // End, 0x4F
    "\0I"sv,      // PgUp, 0x49
    "\0Q"sv,      // PgDn, 0x51
    "\0R"sv,      // Ins, 0x52
    "\0S"sv,      // Del, 0x53
    "\0\x3B"sv,   // F1
    "\0\x3C"sv,
    "\0\x3D"sv,
    "\0\x3E"sv,
    "\0\x3F"sv,
    "\0\x40"sv,
    "\0\x41"sv,
    "\0\x42"sv,
    "\0\x43"sv,
    "\0\x44"sv,   // F10
    "\0\x85"sv,   // F11 and F12 as the enhanced keyboard gave them
    "\0\x86"sv,
};
// clang-format on

}  // namespace

std::string_view PcCharactersOf(PcKey key) {
    return kCharacters[static_cast<std::size_t>(key)];
}

}  // namespace platform
