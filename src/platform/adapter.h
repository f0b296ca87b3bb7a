// The display adapter's services: picture memory, colour registers, video modes and retrace,
// forwarded to the installed machine.
//
// Only the video layer includes this: it binds the Screen to the picture memory and gives the
// program SetGraphicsMode, SetTextMode, SetColour, GetColour and WaitRetrace, the one name of
// each of these operations (see platform/services.h).
#pragma once

#include <cstdint>

#include "platform/picture.h"

namespace platform {

// The colour registers of the installed machine, set by Install. A palette step sets all 256
// registers, and a call for each would cost more than the store itself: the table is reached
// inline, without the machine's class.
extern Colour* g_installed_colour_registers;
inline Colour* ColourRegisterTable() {
    return g_installed_colour_registers;
}

std::uint8_t* PictureMemoryBytes();
void SetGraphicsMode();
void SetTextMode();
VideoMode CurrentVideoMode();
void WaitRetrace();

}  // namespace platform
