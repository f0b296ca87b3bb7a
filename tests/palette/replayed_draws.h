// The random reals a piece of code will draw, known beforehand: the generator is seeded,
// the draws are taken here, and the generator is seeded again with the same value, so the
// code under test draws exactly these numbers in this order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/services.h"

namespace cs::testing {

inline std::vector<double> ReplayedDraws(platform::HeadlessMachine& machine, std::uint64_t seed,
                                         int count) {
    machine.Seed(seed);
    std::vector<double> draws;
    for (int k = 0; k < count; ++k) draws.push_back(platform::Random());
    machine.Seed(seed);
    return draws;
}

// int(r x n): the product with the fraction cut off.
inline int Below(double r, int n) {
    return static_cast<int>(r * n);
}

}  // namespace cs::testing
