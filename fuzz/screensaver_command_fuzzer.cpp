// The command line with which Windows starts the screensaver (arguments separated by NUL
// bytes): whatever is read is one of the three actions, a window is a handle written in
// decimal, a configuration never has the "no owner" handle 0 as its window, and a preview
// always names a window or says that it names none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/screensaver_command.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "screensaver command: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (size == 0) arguments.clear();
    using Action = cs::ScreenSaverCommand::Action;
    const auto command = cs::ParseScreenSaverCommand(arguments);
    if (!command) {
        // Refused: a first argument that is no /s, /p or /c (in either case, after / or -).
        Require(!arguments.empty(), "no arguments refused");
        return 0;
    }
    if (arguments.empty()) {
        Require(command->action == Action::Configure && !command->window, "a double click");
        return 0;
    }
    const std::string& first = arguments[0];
    Require(first.size() >= 2 && (first[0] == '/' || first[0] == '-'), "not a switch");
    const char letter = static_cast<char>(first[1] | 0x20);
    Require((letter == 's') == (command->action == Action::Show), "the wrong action for /s");
    Require((letter == 'p') == (command->action == Action::Preview), "the wrong action for /p");
    Require((letter == 'c') == (command->action == Action::Configure), "the wrong action for /c");
    Require(!(command->window && command->window_malformed), "a window that is malformed");
    if (command->action == Action::Show) {
        Require(!command->window && !command->window_malformed, "/s takes no window");
    }
    if (command->action == Action::Preview) {
        Require(command->window || command->window_malformed, "a preview without its window");
    }
    if (command->action == Action::Configure) {
        Require(command->window != 0u, "a configuration owned by window 0");
    }
    if (command->window) {
        // The text it was read from is that number in decimal (leading zeros allowed).
        const std::string text = first.size() > 2 ? first.substr(3) : arguments.at(1);
        std::uintptr_t value = 0;
        for (char c : text) {
            Require(c >= '0' && c <= '9', "a handle with a character that is no digit");
            value = value * 10 + static_cast<std::uintptr_t>(c - '0');
        }
        Require(value == *command->window, "a handle that is not its text");
    }
    return 0;
}
