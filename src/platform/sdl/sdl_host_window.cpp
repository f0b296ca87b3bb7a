#include "platform/sdl/sdl_host_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/host_window_size.h"
#include "platform/window_id.h"

namespace platform {

namespace {

std::atomic<unsigned long> g_host{0};
std::atomic<bool> g_host_gone{false};
XErrorHandler g_previous_handler = nullptr;
Display* g_display = nullptr;  // SDL's connection, which draws into the host window

bool IsAboutGoneWindow(const XErrorEvent& e, unsigned long window) {
    return (e.error_code == BadWindow || e.error_code == BadDrawable) && e.resourceid == window;
}

int OnXError(Display* display, XErrorEvent* e) {
    if (IsAboutGoneWindow(*e, g_host.load())) {
        g_host_gone.store(true);
        return 0;
    }
    // When a daemon takes its window away, the last requests about it fail one after the
    // other: SDL asks about windows around it that are gone too (or about None), and a
    // drawing context made for the gone window was never made, so freeing it fails (BadGC).
    // None of that is a reason to stop the program.
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadGC) {
        return 0;
    }
    return g_previous_handler != nullptr ? g_previous_handler(display, e) : 0;
}

std::string Hex(unsigned long id) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, id, 16);
    return "0x" + std::string(text, end);
}

// The window's attributes, or nothing if it does not exist. The error a missing window causes
// is taken in here, on this connection of our own, and goes nowhere else.
std::optional<XWindowAttributes> AttributesOf(Display* display, unsigned long window) {
    static std::atomic<bool> failed;
    failed.store(false);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) {
        failed.store(true);
        return 0;
    });
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (status == 0 || failed.load()) return std::nullopt;
    return attributes;
}

Display* DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

}  // namespace

std::optional<unsigned long> FindHostWindow(const HostWindowRequest& request, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot reach the X display '") + (name ? name : "") +
                "' to draw into a window there";
        return {};
    }
    std::optional<unsigned long> window;
    bool from_variable = false;
    if (request.wallpaper) {
        // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
        const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
        const Atom atom = XInternAtom(display, selection.c_str(), False);
        if (XGetSelectionOwner(display, atom) != None) {
            error = std::string(
                        "--wallpaper draws on the root window, which the compositing "
                        "manager of the X display '") +
                    DisplayString(display) + "' hides (it owns " + selection +
                    "); run it without one, or under a Wayland compositor";
        } else {
            window = DefaultRootWindow(display);
        }
    } else if (request.root) {
        if (const char* variable = std::getenv("XSCREENSAVER_WINDOW")) {
            window = ParseWindowId(variable);
            if (!window)
                error = std::string("XSCREENSAVER_WINDOW is no window ID: '") + variable + "'";
            from_variable = true;
        } else {
            window = DefaultRootWindow(display);
        }
    } else {
        window = request.id;
    }
    const std::optional<XWindowAttributes> attributes =
        window ? AttributesOf(display, *window) : std::nullopt;
    const std::string which =
        window ? Hex(*window) + " (" + std::to_string(*window) + ")" : std::string();
    if (window && !attributes) {
        // Where the ID came from, when it was not given on the command line: a daemon's
        // variable is easily stale or meant for another display.
        const std::string where = std::string("the X display '") + DisplayString(display) + "'";
        error = from_variable ? "XSCREENSAVER_WINDOW is " + which +
                                    ", and there is no such window on " + where
                              : "there is no window " + which + " on " + where;
        window.reset();
    } else if (window && attributes->c_class == InputOnly) {
        // Nothing can be drawn into a window that only takes input: SDL's first request would
        // fail with BadMatch, and Xlib's default handler would end the program without a word.
        error = "the window " + which + " takes input only: nothing can be drawn into it";
        window.reset();
    } else if (window && TooLargeToDrawInto(attributes->width, attributes->height)) {
        error = "the window " + which + " is " + std::to_string(attributes->width) + " x " +
                std::to_string(attributes->height) + " pixels, more than the " +
                std::to_string(kLargestWindowPixels / 1000000) +
                " million that the program draws into";
        window.reset();
    }
    XCloseDisplay(display);
    return window;
}

void WatchHostWindow(SDL_Window* window, unsigned long host) {
    g_host.store(host);
    g_host_gone.store(false);
    g_previous_handler = XSetErrorHandler(OnXError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    g_display = DisplayOf(window);
    if (g_display != nullptr) {
        // Only these two: neither is one that a single client may hold.
        XSelectInput(g_display, host, StructureNotifyMask | ExposureMask);
        XFlush(g_display);
    }
}

bool HostWindowGone(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == g_host.load();
}

bool HostWindowGone() {
    return g_host_gone.load();
}

void FinishWithHostWindow() {
    if (g_display != nullptr) XSync(g_display, False);
    g_display = nullptr;
}

}  // namespace platform
