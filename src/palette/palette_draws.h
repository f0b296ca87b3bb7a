// The two kinds of random draw the palettes make, from the machine's one generator.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace cs {

// A whole number from 0 to n - 1: a fresh random real times n, the fraction cut off.
inline std::uint8_t RandomBelow(int n) {
    return static_cast<std::uint8_t>(platform::Random() * n);
}

// A fresh random real rounded to the nearest whole number: 0 or 1 with equal chance.
inline std::uint8_t RandomDirection() {
    return platform::Random() < 0.5 ? 0 : 1;
}

}  // namespace cs
