// The display adapter's services: picture memory, colour registers, video modes and retrace,
// forwarded to the installed machine.
//
// Only the video layer includes this: it binds the Screen to the picture memory and gives the
// program SetGraphicsMode, SetTextMode, SetColour, GetColour and WaitRetrace, the one name of
// each of these operations (see platform/services.h).
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace platform {

inline std::uint8_t* PictureMemoryBytes() {
    return TheMachine().Picture();
}
inline Colour* ColourRegisterTable() {
    return TheMachine().ColourRegisters();
}
inline void SetGraphicsMode() {
    TheMachine().SetGraphicsMode();
}
inline void SetTextMode() {
    TheMachine().SetTextMode();
}
inline VideoMode CurrentVideoMode() {
    return TheMachine().Mode();
}
inline void WaitRetrace() {
    TheMachine().WaitRetrace();
}

}  // namespace platform
