/*
 * Compares the time last passed to Read with the start given to the constructor to tell when a
 * pattern ends.
 */
#include "mirror/pattern_time.h"

namespace cs {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

int MinuteOfDay(const platform::TimeOfDay& t) {
    return t.hours * 60 + t.minutes;
}

}  // namespace

// A start at minute 50 with a timer of 20 ends at minute 10.
PatternTime::PatternTime(const platform::TimeOfDay& start, std::uint8_t timer)
    : timer_(timer),
      start_minute_(start.minutes),
      end_minute_(static_cast<std::uint16_t>((start.minutes + timer) % 60)),
      current_minute_(start.minutes),
      start_minute_of_day_(MinuteOfDay(start)),
      current_minute_of_day_(MinuteOfDay(start)) {}

void PatternTime::Read(const platform::TimeOfDay& now) {
    current_minute_ = now.minutes;
    current_minute_of_day_ = MinuteOfDay(now);
}

bool PatternTime::IsUp() const {
    if (timer_ < 60) return current_minute_ == end_minute_;
    // The added day keeps the difference from going negative past midnight: 23:50 to 0:55 gives 55
    // - 1430 + 1440 = 65.
    const int elapsed =
        (current_minute_of_day_ - start_minute_of_day_ + kMinutesPerDay) % kMinutesPerDay;
    return elapsed >= timer_;
}

}  // namespace cs
