// The time of day as the PC's clock gave it to programs.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
    std::uint16_t hours = 0;
    std::uint16_t minutes = 0;
    std::uint16_t seconds = 0;
    std::uint16_t hundredths = 0;
};

}  // namespace platform
