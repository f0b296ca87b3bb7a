// The machine in an SDL window: the Screen or the text mode shown through the colour
// registers at the 4:3 shape of a PC monitor, keys as the PC delivered them, real time.
//
// Nothing outside this folder includes SDL: the rest of the program sees a Machine.
#pragma once

#include <memory>

#include "platform/machine.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

struct SdlOptions {
    MachineOptions machine;
    DisplayOptions display;
};

// The machine in an SDL window. SDL and the window start at the first switch to graphics,
// the program's move into graphics once its options were accepted, and the window goes at
// CloseDisplay. Without a screen to show it on (no display, or only SDL's invisible offscreen
// and dummy drivers unless SDL_VIDEODRIVER asks for them) that switch throws
// DisplayUnavailable, which says why.
//
std::unique_ptr<Machine> CreateSdlMachine(const SdlOptions& options);

}  // namespace platform
