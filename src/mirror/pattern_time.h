// When the time of one pattern is up: the minutes of the display cycle's clock.
#pragma once

#include <cstdint>

#include "platform/time_of_day.h"

namespace cs {

class PatternTime {
  public:
    // Starts counting at the given time of day, for Timer minutes.
    PatternTime(const platform::TimeOfDay& start, std::uint8_t timer);

    // Takes the time of day read after a frame.
    void Read(const platform::TimeOfDay& now);

    // With a Timer below 60 the time is up while the current minute of the hour equals the
    // end minute, and only then: a frame that lasts past the whole end minute carries the
    // pattern on for another hour. A Timer of 60 or more counts the whole minutes that have
    // passed since the start, across the hour (and midnight), and is up once they reach it.
    bool IsUp() const;

    std::uint16_t StartMinute() const { return start_minute_; }
    std::uint16_t EndMinute() const { return end_minute_; }
    std::uint16_t CurrentMinute() const { return current_minute_; }

  private:
    std::uint8_t timer_;
    std::uint16_t start_minute_;
    std::uint16_t end_minute_;
    std::uint16_t current_minute_;
    int start_minute_of_day_;
    int current_minute_of_day_;
};

}  // namespace cs
