// The title of the program's own window, for every back end that has one.
#pragma once

namespace platform {

// It names the way out and the two screens: a new user sees a picture and nothing else, and
// the keys one tries first (Esc, q) only show the next pattern. Plain ASCII: the program runs
// in the C locale, where SDL writes the X11 name as Latin-1 and leaves out the UTF-8 one, so
// a dash or a dot of another alphabet would reach the window manager garbled.
inline constexpr const char* kWindowTitle = "Chromaswirler - Space ends, O settings, P patterns";

}  // namespace platform
