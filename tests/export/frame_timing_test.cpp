#include "export/frame_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace cs {
namespace {

using Placement = FrameTiming::Placement;

// A frame placed anew at `at` hundredths, or taking the place of the one before.
Placement At(std::uint64_t at) {
    return {at, false};
}
Placement Replaces(std::uint64_t at) {
    return {at, true};
}

// Frames shown at these clock times, one cycle, ended by the frame limit right after the
// last one: where each lands and the end.
struct EvenCase {
    const char* name;
    std::uint64_t interval_us;
    std::vector<Placement> placements;
    std::uint64_t end;
};

TEST(FrameTimingTest, EvenFrameRatesLandOnTheNearestFreeHundredth) {
    const std::vector<EvenCase> cases = {
        // 50 a second: every frame two hundredths.
        {"50 fps", 20000, {At(0), At(2), At(4), At(6), At(8)}, 10},
        // 30 a second (the pacer rounds 1/30 s up to 33,334 us): 3.33 hundredths each, so
        // 0, 3.33, 6.67, 10.0, 13.33, 16.67 round to 0, 3, 7, 10, 13, 17; the end is 20.0.
        {"30 fps", 33334, {At(0), At(3), At(7), At(10), At(13), At(17)}, 20},
        // 60 a second: 1.67 hundredths each. 3.33 rounds to 3 but the frame before is at 2,
        // so 4; 5.0 goes to 6; 6.67 is less than one hundredth after 6 and takes that place.
        // One frame in six goes, every delay is 2, and the 12 frames' 20.0 hundredths end at
        // 20.
        {"60 fps",
         16667,
         {At(0), At(2), At(4), At(6), Replaces(6), At(8), At(10), At(12), At(14), At(16),
          Replaces(16), At(18)},
         20},
        // 1.6 s a frame (Delay 10, mode 1 at High).
        {"slow frames", 1600000, {At(0), At(160), At(320)}, 480},
    };
    for (const EvenCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTiming timing(kGifTimeLine);
        std::uint64_t clock = 5000000;  // any origin
        for (const Placement& expected : c.placements) {
            EXPECT_EQ(timing.FrameShown(clock), expected);
            clock += c.interval_us;
        }
        const std::uint64_t last_shown = clock - c.interval_us;
        ASSERT_FALSE(c.placements.empty());
        // The frame limit ends the run at the moment of the last frame: it is held as long
        // as the frame before it.
        EXPECT_EQ(timing.End(last_shown), c.end);
    }
}

// On a millisecond time line (WebP, MP4) no frame rate the display runs at loses a frame.
TEST(FrameTimingTest, MillisecondsKeepEveryFrame) {
    struct Case {
        const char* name;
        std::uint64_t interval_us;
        int frames;
    };
    const std::vector<Case> cases = {
        {"60 fps", 16667, 600},
        {"144 fps", 6945, 300},
        {"25 fps", 40000, 250},
        // Faster than one a millisecond: two frames in one tick, the later one kept.
        {"2000 fps", 500, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTiming timing(kMillisecondTimeLine);
        std::uint64_t clock = 123456;
        std::uint64_t kept = 0;
        for (int f = 0; f < c.frames; ++f) {
            const Placement placed = timing.FrameShown(clock);
            const std::uint64_t moment_us = static_cast<std::uint64_t>(f) * c.interval_us;
            if (!placed.replaces_last) ++kept;
            // Within one millisecond of its moment.
            EXPECT_LE(placed.at * 1000, moment_us + 1000);
            EXPECT_GE(placed.at * 1000 + 1000, moment_us);
            clock += c.interval_us;
        }
        const std::uint64_t frames = static_cast<std::uint64_t>(c.frames);
        EXPECT_EQ(kept, c.interval_us >= 1000 ? frames : frames / 2);
        // The whole run: every period, to the nearest millisecond.
        EXPECT_EQ(timing.End(clock - c.interval_us), (frames * c.interval_us + 500) / 1000);
    }
}

TEST(FrameTimingTest, TheTimeBetweenCyclesIsLeftOut) {
    FrameTiming timing(kGifTimeLine);
    // A cycle of three frames at 50 a second, ended by a key 5 ms after its last frame: the
    // last frame is held 20 ms like the one before.
    EXPECT_EQ(timing.FrameShown(1000000), At(0));
    EXPECT_EQ(timing.FrameShown(1020000), At(2));
    EXPECT_EQ(timing.FrameShown(1040000), At(4));
    timing.FramesEnded(1045000);
    // Nine seconds of field computation and a text screen; the next cycle follows at 6.
    EXPECT_EQ(timing.FrameShown(10000000), At(6));
    EXPECT_EQ(timing.FrameShown(10030000), At(9));
    timing.FramesEnded(10031000);
    EXPECT_EQ(timing.End(99000000), 12u);
}

TEST(FrameTimingTest, AOneFrameCycleLastsAsLongAsItStood) {
    FrameTiming timing(kGifTimeLine);
    // Timer 0: every cycle shows one frame, paced to 60 a second before the cycle ends.
    EXPECT_EQ(timing.FrameShown(0), At(0));
    timing.FramesEnded(16667);
    EXPECT_EQ(timing.FrameShown(3000000), At(2));  // 1.67 rounds to 2
    timing.FramesEnded(3016667);
    EXPECT_EQ(timing.FrameShown(6000000), At(4));  // 3.33 rounds to 3, but 2 after the last
    timing.FramesEnded(6016667);
    EXPECT_EQ(timing.End(7000000), 6u);  // 5.0
}

TEST(FrameTimingTest, FramesAtTheSameMomentLeaveTheLatest) {
    // The pacer lets the second frame follow the first at once; a headless run at --fps 0
    // with Delay 0 shows every frame at the same virtual moment.
    FrameTiming timing(kGifTimeLine);
    EXPECT_EQ(timing.FrameShown(42), At(0));
    EXPECT_EQ(timing.FrameShown(42), Replaces(0));
    EXPECT_EQ(timing.FrameShown(42), Replaces(0));
    EXPECT_EQ(timing.End(42), 2u);
}

// A recording stopped by hand ends at the stop: the last frame lasts as long as it was on the
// screen, not as long as the one before it; at least its shortest length; and a stop between
// cycles ends where the last cycle ended.
TEST(FrameTimingTest, AStopEndsTheRecordingAtTheStop) {
    struct Case {
        const char* name;
        std::uint64_t stop_after_last_us;  // the stop, after the third frame (at 33.3 ms)
        bool between_cycles;               // the cycle ended 1 ms after the third frame
        std::uint64_t stopped_end;
        std::uint64_t end;  // End at the same moment, for comparison
    };
    const std::vector<Case> cases = {
        // 3 ms after the third frame: 3.63 hundredths from the first, but the third frame
        // starts at 4 and lasts at least 2. End would hold it 16.7 ms.
        {"just after the last frame", 3000, false, 6, 6},
        // 40 ms after it: 7.33 hundredths; End gives the same, as the frame stood longer.
        {"long after the last frame", 40000, false, 7, 7},
        // 12 ms after it: 4.53 hundredths, so 6 as the third frame lasts 2; End would give
        // 5.0 rounded: also 6. Both well inside the frame.
        {"inside a frame", 12000, false, 6, 6},
        // The cycle ended: the stop adds nothing to what FramesEnded held.
        {"between cycles", 900000, true, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool stopped : {true, false}) {
            FrameTiming timing(kGifTimeLine);
            EXPECT_EQ(timing.FrameShown(1000000), At(0));
            EXPECT_EQ(timing.FrameShown(1016667), At(2));
            EXPECT_EQ(timing.FrameShown(1033333), At(4));
            if (c.between_cycles) timing.FramesEnded(1034333);
            const std::uint64_t at = 1033333 + c.stop_after_last_us;
            EXPECT_EQ(stopped ? timing.Stopped(at) : timing.End(at),
                      stopped ? c.stopped_end : c.end);
        }
    }
    // Where the two differ: frames 40 ms apart, stopped 1 ms after the last. End holds the
    // last frame 40 ms (12 hundredths); the stop ends it at 8.1, so 8 + the shortest, 10.
    FrameTiming stopped(kGifTimeLine);
    FrameTiming ended(kGifTimeLine);
    for (FrameTiming* timing : {&stopped, &ended}) {
        EXPECT_EQ(timing->FrameShown(0), At(0));
        EXPECT_EQ(timing->FrameShown(40000), At(4));
        EXPECT_EQ(timing->FrameShown(80000), At(8));
    }
    EXPECT_EQ(stopped.Stopped(81000), 10u);
    EXPECT_EQ(ended.End(81000), 12u);
    // 30 ms after the last frame: 11, where End would hold it to 12.
    FrameTiming late(kGifTimeLine);
    late.FrameShown(0);
    late.FrameShown(40000);
    late.FrameShown(80000);
    EXPECT_EQ(late.Stopped(110000), 11u);
    // Nothing shown: nothing kept.
    FrameTiming none(kGifTimeLine);
    EXPECT_EQ(none.Stopped(5), std::nullopt);
}

TEST(FrameTimingTest, NothingShownNothingKept) {
    FrameTiming timing(kGifTimeLine);
    timing.FramesEnded(100);
    EXPECT_EQ(timing.End(200), std::nullopt);
}

TEST(FrameTimingTest, KeptFramesStayCloseToTheirMomentAndTheTotalToTheDisplaysTime) {
    // Frames of random lengths in random cycles: every frame starts within one hundredth of
    // its moment on the gap-free time line, a new place is at least two hundredths after the
    // one before, and the end is within one hundredth of the total.
    std::mt19937_64 random(7);
    for (int run = 0; run < 50; ++run) {
        FrameTiming timing(kGifTimeLine);
        std::uint64_t clock = random() % 1000000;
        std::uint64_t line = 0;  // the display's time without gaps, worked out here
        std::optional<std::uint64_t> last_kept;
        const int cycles = 1 + static_cast<int>(random() % 4);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const int frames = 2 + static_cast<int>(random() % 60);
            const std::uint64_t scale = 1 + random() % 60000;  // up to 60 ms a frame
            std::uint64_t length = 0;
            for (int f = 0; f < frames; ++f) {
                if (f > 0) {
                    length = random() % scale;
                    clock += length;
                    line += length;
                }
                const Placement placed = timing.FrameShown(clock);
                // Anew or in the place of the last, the frame starts within a hundredth of
                // its moment.
                EXPECT_GE(static_cast<double>(placed.at) * 10000,
                          static_cast<double>(line) - 10000);
                EXPECT_LE(static_cast<double>(placed.at) * 10000,
                          static_cast<double>(line) + 10000);
                if (placed.replaces_last) {
                    ASSERT_TRUE(last_kept);
                    EXPECT_EQ(placed.at, *last_kept);
                    EXPECT_LT(line, (*last_kept + 1) * 10000);
                } else {
                    if (last_kept) {
                        EXPECT_GE(placed.at, *last_kept + 2);
                    }
                    last_kept = placed.at;
                }
            }
            // Ended right after the last frame: held as long as the one before.
            timing.FramesEnded(clock);
            line += length;
            clock += 5000000;  // the gap
        }
        const auto end = timing.End(clock);
        ASSERT_TRUE(end);
        EXPECT_GE(*end, *last_kept + 2);
        EXPECT_LE(static_cast<double>(*end) * 10000,
                  std::max(static_cast<double>(line) + 10000,
                           static_cast<double>(*last_kept + 2) * 10000));
        EXPECT_GE(static_cast<double>(*end) * 10000, static_cast<double>(line) - 5000);
    }
}

}  // namespace
}  // namespace cs
