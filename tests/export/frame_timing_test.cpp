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

// A recording stopped by hand ends at the stop's nearest tick: the last frame lasts as long as
// it was on the screen, not as long as the one before it; and a last frame that would run past
// the stop after its shortest length is left out, the one before it lasting to the stop.
TEST(FrameTimingTest, AStopEndsTheRecordingAtTheStop) {
    using Stop = FrameTiming::Stop;
    struct Case {
        const char* name;
        std::uint64_t stop_us;  // the stop; frames at 0, 16.7 and 33.3 ms, kept at 0, 2 and 4
        bool between_cycles;    // the cycle ended at 34.3 ms
        Stop stopped;
        std::uint64_t end;  // End at the same moment, which holds the last frame longer
    };
    const std::vector<Case> cases = {
        // 36.3 ms: the third frame (at 4, lasting 2) would end at 6; the second lasts to 4.
        {"just after the last frame", 36333, false, {4, true}, 6},
        // 45.3 ms: to 5, the second frame lasting 3.
        {"inside the last frame's shortest length", 45333, false, {5, true}, 6},
        // 60.3 ms: the third frame lasts 2 to 6; End holds it 16.7 ms from its moment, to 5,
        // then its shortest length.
        {"at the last frame's shortest end", 60333, false, {6, false}, 6},
        // 73.3 ms: it lasts to 7, as with End.
        {"long after the last frame", 73333, false, {7, false}, 7},
        // The cycle ended and held the third frame 16.7 ms: to 5.0, where the second lasts to.
        {"between cycles", 900000, true, {5, true}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool stopped : {true, false}) {
            FrameTiming timing(kGifTimeLine);
            const std::uint64_t origin = 1000000;
            EXPECT_EQ(timing.FrameShown(origin), At(0));
            EXPECT_EQ(timing.FrameShown(origin + 16667), At(2));
            EXPECT_EQ(timing.FrameShown(origin + 33333), At(4));
            if (c.between_cycles) timing.FramesEnded(origin + 34333);
            if (stopped) {
                EXPECT_EQ(timing.Stopped(origin + c.stop_us), c.stopped);
            } else {
                EXPECT_EQ(timing.End(origin + c.stop_us), c.end);
            }
        }
    }
    // One frame, stopped at once: it cannot be left out, and lasts its shortest length.
    FrameTiming one(kGifTimeLine);
    EXPECT_EQ(one.FrameShown(500), At(0));
    EXPECT_EQ(one.Stopped(1500), (Stop{2, false}));
    // The frame before the last at its shortest already: the last stays, at its shortest.
    // Frames at 0, 20.0 and 30.0 ms: kept at 0, 2 and 4 (3 is less than 2 after 2).
    FrameTiming crowded(kGifTimeLine);
    EXPECT_EQ(crowded.FrameShown(0), At(0));
    EXPECT_EQ(crowded.FrameShown(20000), At(2));
    EXPECT_EQ(crowded.FrameShown(30000), At(4));
    EXPECT_EQ(crowded.Stopped(31000), (Stop{6, false}));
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
