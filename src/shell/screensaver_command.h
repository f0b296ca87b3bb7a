// The command line with which Windows starts a screensaver (a .scr file): /s to show it, /p
// with a window handle to draw the small preview into that window, /c (with the handle of
// the dialog that asks) or nothing at all to configure it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cs {

struct ScreenSaverCommand {
    enum class Action { Show, Preview, Configure };
    Action action = Action::Configure;
    // The window given with /p or /c, if any.
    std::optional<std::uintptr_t> window;
    // A window was given but is no number.
    bool window_malformed = false;
};

// The command, or nullopt for one no screensaver knows (the old /a of password changes).
// Letters in either case, after "/" or "-"; the handle after a colon or as the next
// argument, in decimal as Windows writes it.
std::optional<ScreenSaverCommand> ParseScreenSaverCommand(const std::vector<std::string>& args);

}  // namespace cs
