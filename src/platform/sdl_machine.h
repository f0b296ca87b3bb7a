// The machine in an SDL window: the Screen or the text mode shown through the colour
// registers at the 4:3 shape of a PC monitor, keys as the PC delivered them, real time.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace platform {

struct SdlOptions {
    MachineOptions machine;
    // Full screen on the desktop; false opens a resizable window.
    bool fullscreen = true;
    // SDL render driver name ("software", "opengl", ...); empty picks the default.
    std::string renderer;
};

// Opens the window. Without a display returns nullptr and says why in `error`.
std::unique_ptr<Machine> CreateSdlMachine(const SdlOptions& options, std::string& error);

}  // namespace platform
