// The command line Windows starts a screensaver with (arguments separated by NUL bytes):
// whatever is read is one of the three actions, a window only where one was written in
// decimal, and a preview never without its window or the word that it is malformed.
#include <cctype>
#include <cerrno>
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

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size > 0) arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    using Action = cs::ScreenSaverCommand::Action;
    const auto command = cs::ParseScreenSaverCommand(arguments);
    if (arguments.empty()) {
        Require(command && command->action == Action::Configure && !command->window &&
                    !command->window_malformed,
                "no arguments are not a plain configuration");
        return 0;
    }
    if (!command) return 0;
    const std::string& first = arguments[0];
    Require(first.size() >= 2 && (first[0] == '/' || first[0] == '-'), "taken without / or -");
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
    const Action expected = letter == 's'   ? Action::Show
                            : letter == 'p' ? Action::Preview
                                            : Action::Configure;
    Require(letter == 's' || letter == 'p' || letter == 'c', "an action of another letter");
    Require(command->action == expected, "another action than its letter");
    Require(!(command->window && command->window_malformed), "a window that is also malformed");
    if (command->action == Action::Show) {
        Require(!command->window && !command->window_malformed, "a window for the full screen");
    }
    if (command->action == Action::Preview) {
        Require(command->window || command->window_malformed, "a preview without its window");
    }
    if (command->window) {
        // The handle as written: after the colon, or the next argument.
        const std::string handle = first.size() > 2 ? first.substr(3) : arguments.at(1);
        Require(AllDigits(handle), "a window that was not written in decimal");
        errno = 0;
        const unsigned long long value = std::strtoull(handle.c_str(), nullptr, 10);
        Require(errno != ERANGE && value == *command->window, "another window than written");
    }
    return 0;
}
