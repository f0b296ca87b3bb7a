#include "mirror/pattern_time.h"

#include <gtest/gtest.h>

namespace cs {
namespace {

platform::TimeOfDay At(int hours, int minutes, int seconds = 0) {
    return {static_cast<std::uint16_t>(hours), static_cast<std::uint16_t>(minutes),
            static_cast<std::uint16_t>(seconds), 0};
}

TEST(PatternTimeTest, EndMinuteIsStartMinutePlusTimerRoundTheHour) {
    struct Case {
        int start_minute, timer, end_minute;
    };
    const Case cases[] = {{59, 1, 0}, {58, 5, 3}, {12, 0, 12}, {10, 59, 9}, {0, 30, 30}};
    for (const Case& c : cases) {
        const PatternTime time(At(3, c.start_minute, 40), static_cast<std::uint8_t>(c.timer));
        EXPECT_EQ(time.StartMinute(), c.start_minute);
        EXPECT_EQ(time.EndMinute(), c.end_minute) << c.start_minute << " + " << c.timer;
    }
}

TEST(PatternTimeTest, TimeIsUpExactlyInTheEndMinuteOrOnceTheLongTimerHasPassed) {
    struct Case {
        platform::TimeOfDay start;
        int timer;
        platform::TimeOfDay now;
        bool up;
    };
    const Case cases[] = {
        // Below 60 only the minute of the hour counts, and only for equality.
        {At(0, 59, 30), 1, At(0, 59, 59), false},
        {At(0, 59, 30), 1, At(1, 0, 0), true},
        {At(0, 59, 30), 1, At(1, 0, 59), true},
        {At(0, 59, 30), 1, At(1, 1, 0), false},  // the end minute went by during a frame
        {At(0, 59, 30), 1, At(2, 0, 10), true},  // and comes back an hour later
        {At(5, 58), 5, At(6, 3), true},
        {At(5, 58), 5, At(6, 2, 59), false},
        {At(7, 12, 5), 0, At(7, 12, 59), true},  // Timer 0 ends in the start minute itself
        {At(7, 12, 5), 0, At(7, 13, 0), false},
        // From 60 on the whole minutes since the start count, across hours and midnight.
        {At(0, 10), 60, At(1, 9, 59), false},
        {At(0, 10), 60, At(1, 10), true},
        {At(0, 10), 60, At(1, 11), true},
        {At(0, 10, 30), 90, At(0, 40), false},  // minute 40 of the same hour is not the end
        {At(0, 10, 30), 90, At(1, 40), true},
        {At(23, 30), 90, At(0, 59), false},
        {At(23, 30), 90, At(1, 0), true},
        {At(0, 0), 255, At(4, 14, 59), false},
        {At(0, 0), 255, At(4, 15), true},
    };
    for (const Case& c : cases) {
        PatternTime time(c.start, static_cast<std::uint8_t>(c.timer));
        time.Read(c.now);
        EXPECT_EQ(time.CurrentMinute(), c.now.minutes);
        EXPECT_EQ(time.IsUp(), c.up)
            << "Timer " << c.timer << " from " << c.start.hours << ":" << c.start.minutes << " at "
            << c.now.hours << ":" << c.now.minutes << ":" << c.now.seconds;
    }
}

}  // namespace
}  // namespace cs
