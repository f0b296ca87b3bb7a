#include "shell/screensaver_command.h"

#include <cctype>
#include <limits>

namespace cs {

namespace {

// A window handle in decimal; nullopt for anything else.
std::optional<std::uintptr_t> ReadHandle(const std::string& text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uintptr_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uintptr_t>(c - '0');
        if (value > (std::numeric_limits<std::uintptr_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<ScreenSaverCommand> ParseScreenSaverCommand(const std::vector<std::string>& args) {
    ScreenSaverCommand command;
    if (args.empty()) return command;  // a double-click: configure
    const std::string& first = args[0];
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return std::nullopt;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    std::optional<std::string> handle_text;
    if (first.size() > 2) {
        if (first[2] != ':') return std::nullopt;
        handle_text = first.substr(3);
    } else if (args.size() > 1) {
        handle_text = args[1];
    }
    switch (letter) {
        case 's':
            command.action = ScreenSaverCommand::Action::Show;
            return command;
        case 'p':
            command.action = ScreenSaverCommand::Action::Preview;
            break;
        case 'c':
            command.action = ScreenSaverCommand::Action::Configure;
            break;
        default:
            return std::nullopt;
    }
    if (handle_text) {
        command.window = ReadHandle(*handle_text);
        command.window_malformed = !command.window;
        // Some settings dialogs pass 0 when they ask without a window of their own: that is
        // a configuration with no owner, not a window that is gone.
        if (command.window == 0u && command.action == ScreenSaverCommand::Action::Configure) {
            command.window.reset();
        }
    } else if (command.action == ScreenSaverCommand::Action::Preview) {
        command.window_malformed = true;  // a preview needs its window
    }
    return command;
}

}  // namespace cs
