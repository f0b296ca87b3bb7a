// The machine in an SDL window: the Screen or the text mode shown through the colour
// registers at the 4:3 shape of a PC monitor, keys as the PC delivered them, real time.
//
// Nothing outside this folder includes SDL: the rest of the program sees a Machine.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/sdl/sdl_host_window.h"

namespace platform {

struct SdlOptions {
    MachineOptions machine;
    // Full screen on the desktop; false opens a resizable window.
    bool fullscreen = true;
    // "surface" (our own scaling into the window's pixels) or an SDL render driver name
    // ("software", "opengl", ...); empty picks an accelerated renderer where there is a
    // graphics card, else the surface.
    std::string renderer;
    // Size of the window when not full screen; 0 picks one that suits the desktop.
    int window_width = 0;
    int window_height = 0;
    // Draw into a window that another program owns (a screensaver daemon's): no window of
    // our own, no keys, and the run ends quietly when the owner destroys the window.
    std::optional<HostWindowRequest> host;
};

// The machine in an SDL window. SDL and the window start at the first switch to graphics,
// the program's move into graphics once its options were accepted, and the window goes at
// CloseDisplay. Without a screen to show it on (no display, or only SDL's invisible offscreen
// and dummy drivers unless SDL_VIDEODRIVER asks for them) that switch throws
// DisplayUnavailable, which says why.
//
std::unique_ptr<Machine> CreateSdlMachine(const SdlOptions& options);

}  // namespace platform
