#include "platform/sdl/sdl_environment.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// SDL tries its Wayland driver even where no Wayland compositor can be reached, and the
// Wayland library then writes a complaint about XDG_RUNTIME_DIR to stderr of its own accord,
// before SDL goes on to the next driver: a second, misleading line beside the program's own
// message when there is no display at all. Where no socket can be found (no WAYLAND_DISPLAY,
// no WAYLAND_SOCKET, no XDG_RUNTIME_DIR to look in), SDL is given its own list of drivers,
// in its own order, without Wayland. A driver that the user names is left alone.
void SkipUnreachableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return;
    for (const char* variable : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"}) {
        if (SDL_getenv(variable) != nullptr) return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || std::string_view(name) == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// Without a session bus to reach, SDL's first use of D-Bus makes libdbus start one of its own
// (dbus-launch --autolaunch), which outlives the program: a screensaver daemon that starts and
// kills the program every few minutes would leave one bus daemon behind each time. Nothing of
// the program needs a bus that nobody else uses, so there is none to start.
void NoBusToAutolaunch() {
    if (SDL_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR")) {
        const std::string bus = std::string(runtime) + "/bus";
        if (access(bus.c_str(), F_OK) == 0) return;  // the user's bus, which libdbus finds
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace

void TameSdlEnvironment() {
    SkipUnreachableWayland();
    // The ending signals are the program's own (termination.h): they end the run wherever it
    // waits, a file being written included, which SDL's handlers alone would not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture is no video that the user watches: SDL's default of keeping the screen saver
    // and the locker away while a window is shown would keep a screen from ever locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    NoBusToAutolaunch();
}

bool VideoDriverAskedFor(std::string_view driver) {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted == nullptr) return false;
    const std::string list = Lowercase(wanted);
    const std::string name = Lowercase(driver);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (list.compare(start, comma - start, name) == 0) return true;
        start = comma + 1;
    }
    return false;
}

bool IsInvisibleVideoDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Asked on a connection of our own, before SDL's window exists: a window manager names its
// check window on the root window.
bool OnX11WithoutWindowManager() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    bool without = true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            without = count == 0;
        }
        if (data != nullptr) XFree(data);
    }
    XCloseDisplay(display);
    return without;
}

// An OpenGL renderer whose OpenGL is drawn by the processor (Mesa's llvmpipe, softpipe or
// swrast, as under Xvfb or in a virtual machine) costs several times what SDL's own software
// renderer does for the same picture.
bool IsEmulatedOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* text = get_string(kGlRenderer);
    if (text == nullptr) return false;
    const std::string gl_renderer = Lowercase(reinterpret_cast<const char*>(text));
    for (const char* software :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"}) {
        if (gl_renderer.find(software) != std::string::npos) return true;
    }
    return false;
}

// Only the X11 server can
// say so without an OpenGL context: direct rendering (DRI2, DRI3, or NVIDIA's own GLX) is
// what a graphics card's OpenGL needs, and a server without it (Xvfb, Xvnc, most remote
// desktops) can only give OpenGL drawn by the processor. Elsewhere: perhaps.
bool MayHaveGraphicsCard(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
