/*
 * Turns X server errors about one watched window into a flag, and a broken connection into an
 * immediate exit. OnError compares the failing resource with the id from WatchX11Window and sets
 * the flag that X11WindowLost reads. The flag is never reset, so one loss holds for the rest of
 * the process.
 */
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
std::atomic<unsigned long> g_window{0};
XErrorHandler g_previous_error_handler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    // Zero means that no window is watched, so an error with resource id 0 is not taken for ours.
    const bool about_our_window = g_window.load() != 0 && error->resourceid == g_window.load();
    if (about_our_window && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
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
    // XSetErrorHandler returns the handler it replaces: a second installation would save OnError
    // as its own predecessor, and an unrelated error would then recurse without end.
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_previous_error_handler = XSetErrorHandler(OnError);
    XSetIOErrorHandler(OnConnectionLost);
}

void WatchX11Window(unsigned long window) {
    g_window.store(window);
}

bool X11WindowLost() {
    return g_window_lost.load();
}

void SettleX11Errors(void* display) {
    // False keeps the events already queued.
    if (display != nullptr) XSync(static_cast<Display*>(display), False);
}

}  // namespace platform
