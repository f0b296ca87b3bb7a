#include "platform/sdl/x11_watch.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/termination.h"

namespace platform {

namespace {

std::atomic<bool> g_window_lost{false};
XErrorHandler g_previous_error_handler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        // Only noted: an error handler may make no call to the server.
        g_window_lost.store(true);
        return 0;
    }
    return g_previous_error_handler ? g_previous_error_handler(display, error) : 0;
}

[[noreturn]] int OnConnectionLost(Display* display) {
    RunEmergencyEnd();
    const char* name = display ? DisplayString(display) : nullptr;
    const std::string line = std::string("chromaswirler: the connection to the X server ") +
                             (name && *name ? name : "") + " was lost\n";
    // stderr may be closed or a broken pipe: nothing more to do about that.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(1);
}

}  // namespace

void WatchX11Connection() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_previous_error_handler = XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
}

bool X11WindowLost() {
    return g_window_lost.load();
}

}  // namespace platform
