/*
 * Keeps one X window on a connection of its own, for a test to create, resize, destroy and check.
 * Create comes first; while window_ is 0, Resize and Destroy do nothing and Unchanged returns
 * false. Each change ends in XSync, so the server has processed it before the test goes on to
 * other clients.
 */
#include "e2e/host_window.h"

#include <X11/Xlib.h>

namespace cs::e2e {

HostWindow::~HostWindow() {
    // The window goes first, since destroying it needs the connection still open.
    Destroy();
    if (connection_ != nullptr) XCloseDisplay(connection_);
}

bool HostWindow::Create(const std::string& display, int width, int height, std::string& error,
                        Kind kind) {
    connection_ = XOpenDisplay(display.c_str());
    if (connection_ == nullptr) {
        error = "cannot open display " + display;
        return false;
    }
    const int screen = DefaultScreen(connection_);
    XSetWindowAttributes attributes{};
    // A grey of its own, which no picture of the program has, and no window manager here.
    attributes.background_pixel = 0x808080;
    attributes.override_redirect = True;
    attributes.event_mask =
        ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    const bool input_only = kind == Kind::TakesInputOnly;
    // X answers BadMatch to an InputOnly window with a nonzero depth or a background pixel, so
    // both are dropped for that kind.
    window_ = XCreateWindow(
        connection_, RootWindow(connection_, screen), 10, 20, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, input_only ? 0 : CopyFromParent,
        input_only ? InputOnly : InputOutput, CopyFromParent,
        (input_only ? 0 : CWBackPixel) | CWOverrideRedirect | CWEventMask, &attributes);
    XMapWindow(connection_, window_);
    XSync(connection_, False);
    return true;
}

void HostWindow::Resize(int width, int height) {
    if (window_ == 0) return;
    XResizeWindow(connection_, window_, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(connection_, False);
}

void HostWindow::Destroy() {
    if (window_ == 0) return;
    XDestroyWindow(connection_, window_);
    XSync(connection_, False);
    // Makes a second call harmless, such as the destructor's after a test's own Destroy.
    window_ = 0;
}

bool HostWindow::Unchanged(int width, int height) {
    XWindowAttributes a;
    if (window_ == 0 || XGetWindowAttributes(connection_, window_, &a) == 0) return false;
    // 10 and 20 repeat the position given to XCreateWindow; change them together.
    return a.map_state == IsViewable && a.x == 10 && a.y == 20 && a.width == width &&
           a.height == height;
}

unsigned long RootWindowOf(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return 0;
    // Read before XCloseDisplay, which frees the structure this macro looks into.
    const unsigned long root = DefaultRootWindow(connection);
    XCloseDisplay(connection);
    return root;
}

}  // namespace cs::e2e
