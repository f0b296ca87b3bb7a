// The time of day of the computer's own clock, in the machine's terms: for the back ends that
// run in real time (the windows and the page).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/time_of_day.h"

namespace platform {

inline TimeOfDay LocalTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);  // Windows' C library has the same under another name
#else
    localtime_r(&seconds, &local);
#endif
    const auto since_second =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
        std::chrono::seconds(1);
    TimeOfDay t;
    t.hours = static_cast<std::uint16_t>(local.tm_hour);
    t.minutes = static_cast<std::uint16_t>(local.tm_min);
    t.seconds = static_cast<std::uint16_t>(std::min(local.tm_sec, 59));  // no leap second
    t.hundredths = static_cast<std::uint16_t>(since_second.count() / 10);
    return t;
}

}  // namespace platform
