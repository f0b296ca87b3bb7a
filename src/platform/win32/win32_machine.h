// The machine in a window of its own on Windows, drawn with the Win32 API: the picture
// through the colour registers, scaled 4:3 with black borders into a 32-bit bitmap and
// copied onto the window; keys as the PC delivered them; frames paced by a high-resolution
// waitable timer.
//
// Nothing outside this folder includes <windows.h>: the rest of the program sees a Machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace platform {

enum class Win32WindowKind {
    // An ordinary program window, full screen or not; Alt+Enter switches.
    Window,
    // A screensaver over every monitor: the first key, mouse button or mouse movement of
    // more than a few pixels ends the run, and no key reaches the program.
    ScreenSaver,
    // A child of another program's window (the screensaver preview of the display
    // settings), as large as that window; the run ends when the host window goes.
    Preview,
};

struct Win32Options {
    MachineOptions machine;
    Win32WindowKind kind = Win32WindowKind::Window;
    // For a Window: full screen on its monitor, or a resizable window.
    bool fullscreen = true;
    // Size of the window's picture area when not full screen; 0 picks one that suits the
    // desktop.
    int window_width = 0;
    int window_height = 0;
    // For a Preview: the host window's handle.
    std::uintptr_t parent = 0;
};

// The machine; its window opens at the first switch to graphics, which throws
// DisplayUnavailable if it cannot be opened (no display, or the preview's host is gone).
std::unique_ptr<Machine> CreateWin32Machine(const Win32Options& options);

}  // namespace platform
