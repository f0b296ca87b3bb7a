// The adapter's 256 colour registers of three 6-bit intensities. Changing a register changes
// at once every pixel that holds its index; for the "Simple" and "Bars" palettes the
// registers are the only store of the palette, so a read gives back exactly what was written.
#pragma once

#include <cstdint>

#include "platform/adapter.h"

namespace cs {

inline void SetColour(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    platform::ColourRegisterTable()[index] = platform::Colour{red, green, blue};
}

inline void GetColour(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                      std::uint8_t& blue) {
    // All three are taken before any is stored, so the outputs may alias each other.
    const platform::Colour c = platform::ColourRegisterTable()[index];
    red = c.red;
    green = c.green;
    blue = c.blue;
}

// Returns at the start of the next display refresh.
inline void WaitRetrace() {
    platform::WaitRetrace();
}

}  // namespace cs
