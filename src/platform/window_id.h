// Window IDs as other programs write them: on the command line (--window-id) and in
// XSCREENSAVER_WINDOW, where a daemon puts "0x1a00007" and other programs decimal.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// An X11 window ID read the way C's strtoul with base 0 reads it (decimal, 0x hexadecimal, 0
// octal), but only when that is the whole text, without sign or blanks, and fits 32 bits.
std::optional<unsigned long> ParseWindowId(std::string_view text);

}  // namespace platform
