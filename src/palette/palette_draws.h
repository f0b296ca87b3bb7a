// The palettes' draw of a direction, from the machine's one generator (whole numbers below a
// bound are platform::RandomBelow).
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace cs {

// A fresh random real rounded to the nearest whole number: 0 or 1 with equal chance.
inline std::uint8_t RandomDirection() {
    return platform::Random() < 0.5 ? 0 : 1;
}

}  // namespace cs
