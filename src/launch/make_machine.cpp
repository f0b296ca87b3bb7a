#include "launch/make_machine.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/web_machine.h"
#else
#include "platform/headless/headless_machine.h"
#if defined(_WIN32)
#include "platform/win32/win32_machine.h"
#else
#include <cstdlib>

#include "platform/sdl/sdl_module.h"
#ifdef CHROMASWIRLER_WAYLAND
#include "platform/wayland/wayland_machine.h"
#endif
#endif
#endif

namespace cs {

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
namespace {

// Which back end shows the display, when it is not headless: in a Wayland session the native
// one (CHROMASWIRLER_BACKEND=x11 keeps SDL on XWayland), and SDL on X11. A host window is an X
// window, and a Wayland session shows none but XWayland's own windows: there --root needs the
// window of an X screensaver daemon (XSCREENSAVER_WINDOW) or --window-id one. Returns the
// line that refuses the run, or empty; `renderer` is SDL's, as the run is to use it.
std::string ChooseBackEnd(const CommandLine& command_line, bool& wayland, std::string& renderer) {
    const char* backend = std::getenv("CHROMASWIRLER_BACKEND");
    [[maybe_unused]] const bool x11_asked = backend != nullptr && std::string(backend) == "x11";
    const char* session = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_session = session != nullptr && *session != '\0';
    wayland = false;
    if (command_line.wallpaper) {
        // On X11 the wallpaper is the root window, drawn by SDL.
        const char* x_display = std::getenv("DISPLAY");
        if (!wayland_session && x_display != nullptr && *x_display != '\0') return {};
        if (!wayland_session) {
            return "--wallpaper needs a Wayland compositor with a background layer or an X "
                   "display, and neither WAYLAND_DISPLAY nor DISPLAY names one";
        }
#ifdef CHROMASWIRLER_WAYLAND
        wayland = true;
        return {};
#else
        return "--wallpaper needs the Wayland back end, and this build has none";
#endif
    }
    if (command_line.root && wayland_session && !std::getenv("XSCREENSAVER_WINDOW")) {
        return "--root draws into an X window, and this is a Wayland session, which shows "
               "none; for a live wallpaper use --wallpaper";
    }
    const bool host_window = InHostWindow(command_line);
#ifdef CHROMASWIRLER_WAYLAND
    wayland = wayland_session && !x11_asked && !host_window;
#endif
    // SDL in a Wayland session goes to XWayland (a host window is an X window anyway): its own
    // Wayland driver has no window surface to draw into. Asked for by name, that driver draws
    // with OpenGL or not at all.
    const char* sdl_driver = std::getenv("SDL_VIDEODRIVER");
    if (!wayland && wayland_session && sdl_driver == nullptr) setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!wayland && sdl_driver != nullptr && std::string(sdl_driver) == "wayland") {
        if (renderer.empty()) renderer = "opengl";
        if (renderer == "surface" || renderer == "software") {
            return "SDL's Wayland driver cannot draw with --renderer " + renderer +
                   " (it has no window surface); use --renderer opengl, or leave SDL_VIDEODRIVER "
                   "unset for the native Wayland window";
        }
    }
    return {};
}

}  // namespace
#endif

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
    // A host window is a screensaver's, a wallpaper is watched even less: half the pace costs
    // half, and still flows smoothly.
    options.fps = (InHostWindow(command_line) || command_line.wallpaper) && !command_line.fps_given
                      ? 30
                      : command_line.fps;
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
    bool wayland = false;
    std::string renderer = command_line.renderer;
    if (std::string refusal = ChooseBackEnd(command_line, wayland, renderer); !refusal.empty()) {
        error = std::move(refusal);
        return nullptr;
    }
#ifdef CHROMASWIRLER_WAYLAND
    if (wayland) {
        if (command_line.monitor) {
            // The compositor places a full-screen surface; no output can be named to it here.
            error =
                "--monitor chooses among X11's monitors, and in a Wayland session the "
                "compositor places the full screen (CHROMASWIRLER_BACKEND=x11 runs on "
                "XWayland, whose monitors --monitor names)";
            return nullptr;
        }
        platform::WaylandOptions native;
        native.machine = options;
        native.display.role = command_line.wallpaper ? platform::WaylandRole::Wallpaper
                              : command_line.window  ? platform::WaylandRole::Window
                                                     : platform::WaylandRole::FullScreen;
        return platform::CreateWaylandMachine(native);
    }
#endif
    platform::SdlOptions sdl;
    sdl.machine = options;
    sdl.display.fullscreen = !command_line.window;
    sdl.display.renderer = renderer;
    sdl.display.monitor = command_line.monitor;
    if (InHostWindow(command_line) || command_line.wallpaper) {
        sdl.display.host = platform::HostWindowRequest{
            command_line.root, command_line.window_id.value_or(0), command_line.wallpaper};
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
