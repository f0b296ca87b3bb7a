// The program as Windows runs a screensaver: /s over every monitor, /p in the display
// settings' preview, /c (or nothing) the configuration screen in a window, whose settings are
// saved for the others. Nothing is written anywhere but the settings file: a screensaver has
// no console, so whatever has to be said goes to a message box.
//
// This is the policy; the system's part (the window, the message box, the settings folder)
// comes in through ScreenSaverSystem, which main fills from platform/win32.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "shell/screensaver_command.h"

namespace cs {

struct ScreenSaverSystem {
    // Whether the handle names a window that exists.
    std::function<bool(std::uintptr_t window)> is_live_window;
    // One line in a message box.
    std::function<void(const std::string& text)> show_message;
    // Where the settings are saved; empty if the user has no place for them.
    std::filesystem::path settings_file;
    // The machine whose window the command asks for: over every monitor (Show), in the
    // preview's window (Preview), or an ordinary window (Configure).
    std::function<std::unique_ptr<platform::Machine>(const ScreenSaverCommand& command,
                                                     const platform::MachineOptions& options)>
        make_machine;
};

// Runs the screensaver as the arguments (without the program name) ask. Returns the exit
// code: 0, 1 when it could not run or save, 2 for a command no screensaver knows or a wrong
// saved setting.
int RunScreenSaver(const std::vector<std::string>& arguments, const ScreenSaverSystem& system);

}  // namespace cs
