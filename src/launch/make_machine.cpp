#include "launch/make_machine.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/web_machine.h"
#else
#include "platform/headless/headless_machine.h"
#if defined(_WIN32)
#include "platform/win32/win32_machine.h"
#else
#include "platform/sdl/sdl_module.h"
#endif
#endif

namespace cs {

bool InHostWindow(const CommandLine& command_line) {
    return command_line.window_id || command_line.root;
}

std::unique_ptr<platform::Machine> MakeMachine(const CommandLine& command_line,
                                               [[maybe_unused]] std::string& error) {
    platform::MachineOptions options;
    options.seed = command_line.seed;
#if defined(__EMSCRIPTEN__)
    options.fps = command_line.fps;
    options.keep_last_frame = true;  // for the picture saved by Ctrl+S
    return platform::CreateWebMachine(options);
#else
    // A host window is a screensaver's: half the pace costs half, and still flows smoothly.
    options.fps = InHostWindow(command_line) && !command_line.fps_given ? 30 : command_line.fps;
    options.frame_limit = command_line.frames;
    options.keep_last_frame = command_line.png.has_value();
    if (command_line.headless) {
        platform::HeadlessOptions headless;
        headless.machine = options;
        headless.start_time = command_line.start_time;
        headless.end_when_keys_run_out = true;
        auto machine = std::make_unique<platform::HeadlessMachine>(headless);
        if (command_line.keys) {
            for (const std::string& press : *command_line.keys) machine->ScriptKeyPress(press);
        }
        return machine;
    }
#if defined(_WIN32)
    platform::Win32Options win32;
    win32.machine = options;
    win32.fullscreen = !command_line.window;
    if (command_line.window_id) {
        // Another program's window: the picture fills it as the screensaver's preview.
        win32.kind = platform::Win32WindowKind::Preview;
        win32.parent = static_cast<std::uintptr_t>(*command_line.window_id);
    } else if (command_line.root) {
        win32.kind = platform::Win32WindowKind::ScreenSaver;
    }
    return platform::CreateWin32Machine(win32);
#else
    platform::SdlOptions sdl;
    sdl.machine = options;
    sdl.display.fullscreen = !command_line.window;
    sdl.display.renderer = command_line.renderer;
    if (InHostWindow(command_line)) {
        sdl.display.host =
            platform::HostWindowRequest{command_line.root, command_line.window_id.value_or(0)};
    }
    return platform::LoadSdlMachine(sdl, error);
#endif
#endif
}

#ifdef _WIN32
std::unique_ptr<platform::Machine> MakeScreenSaverMachine(const ScreenSaverCommand& command,
                                                          const platform::MachineOptions& options) {
    platform::Win32Options win32;
    win32.machine = options;
    switch (command.action) {
        case ScreenSaverCommand::Action::Show:
            win32.kind = platform::Win32WindowKind::ScreenSaver;
            break;
        case ScreenSaverCommand::Action::Preview:
            win32.kind = platform::Win32WindowKind::Preview;
            win32.parent = command.window.value_or(0);
            break;
        case ScreenSaverCommand::Action::Configure:
            win32.kind = platform::Win32WindowKind::Window;
            win32.fullscreen = false;
            break;
    }
    return platform::CreateWin32Machine(win32);
}
#endif

}  // namespace cs
