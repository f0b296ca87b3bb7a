// The program's window on Windows, of the three kinds a run can ask for (win32_machine.h):
// its class, its creation at the right place and size, and the switch between full screen
// and a window. It knows nothing of time, keys or pictures: the machine's window procedure
// gets every message, and the band presenter draws into it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/win32/win32_machine.h"

namespace platform {

class Win32Window {
  public:
    // Registers the window class and creates the window, hidden. Every message goes to
    // `procedure`, and WM_NCCREATE brings `owner` as the creation's parameter. On failure
    // returns nullptr with the cause in `error`.
    static std::unique_ptr<Win32Window> Create(const Win32Options& options, WNDPROC procedure,
                                               void* owner, std::string& error);
    // The window is not destroyed but let go: it stays, showing the last picture, until the
    // process ends a moment later, and Windows then removes it at once. (Destroyed first, it
    // costs two seconds under wine on an X server without a window manager, which waits in
    // vain for the window manager to confirm.)
    ~Win32Window() = default;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND Handle() const { return window_; }
    bool Shown() const { return shown_; }
    // The display's refresh rate, or 0 where it gives the hardware's default.
    int RefreshRate() const;

    // Shows the window (full screen if asked) and gives it the keyboard, except a preview's,
    // which is its host's.
    void Show();
    // Between full screen on its monitor and a window of the usual size (or the size it had).
    void ToggleFullScreen();
    // Whether the pointer is hidden over the picture: a screensaver's, or in full screen.
    bool HidesPointer() const;

  private:
    Win32Window(const Win32Options& options, HWND window)
        : kind_(options.kind), window_(window), fullscreen_(options.fullscreen) {}

    Win32WindowKind kind_;
    HWND window_;
    bool fullscreen_;
    bool shown_ = false;
    WINDOWPLACEMENT placement_{};
    bool has_placement_ = false;
};

}  // namespace platform
