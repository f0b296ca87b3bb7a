/*
 * Checks how the mirror window moves and what one drawn frame does with it, on a headless machine
 * whose source field has known pixels. Some tests step the window directly against a figure's
 * limits. The others choose a mode and resolution, call StartMirrorWindow, then draw with
 * DrawMirrorFrame, which moves the window before drawing. MirrorWindow, Settings and the generator
 * are shared state, so each test sets the mode before the start and takes its reference values
 * before the call it measures.
 */
#include "mirror/mirror_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mirror/mirror_test.h"
#include "palette/replayed_draws.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

using testing::Below;
using testing::ReplayedDraws;

class MirrorWindowTest : public testing::MirrorTest {
  protected:
    // Every register a different colour, so the number of rotations since shows in where
    // register 0's colour went.
    void DistinctRegisters() {
        // The first two components already tell the registers apart: i & 63 keeps the low six bits
        // and i >> 2 the high six. Only register 0 therefore holds 0, 0, 0, the colour searched
        // for later.
        for (int i = 0; i < 256; ++i)
            SetColour(static_cast<std::uint8_t>(i), i & 63, i >> 2, (i * 7) & 63);
    }
    // One rotation takes register 0's colour to register 255, two take it to 254, so n rotations
    // leave it at (256 - n) % 256. The count is known only modulo 256: 256 rotations would read as
    // 0. The result is -1 if the colour is in no register.
    int RotationsSinceDistinct() {
        const platform::Registers& now = machine().RegisterValues();
        const platform::Colour first{0, 0, 0};
        for (int n = 0; n < 256; ++n)
            if (now[(256 - n) % 256] == first) return n;
        return -1;
    }
};

TEST_F(MirrorWindowTest, TheWindowGoesOnePastALimitBeforeItTurns) {
    MirrorFigure f;
    f.LX = 2;
    f.HX = 159;
    f.LY = 2;
    f.HY = 99;
    struct Case {
        int x, dx;
        std::vector<int> next;
    };
    // In the first row, 159 is not yet beyond HX, so the window still steps to 160; the next move
    // finds 160 > 159, turns and gives 159.
    const Case cases[] = {
        {157, 1, {158, 159, 160, 159, 158}},
        {4, -1, {3, 2, 1, 2, 3}},
        {160, 1, {159, 158}},  // a start beyond the limit turns at the first step
    };
    for (const Case& c : cases) {
        MirrorWindow = {c.x, 50, c.dx, 1};
        std::vector<int> seen;
        for (std::size_t k = 0; k < c.next.size(); ++k) {
            MoveMirrorWindow(f);
            seen.push_back(MirrorWindow.X);
        }
        EXPECT_EQ(seen, c.next) << "from " << c.x;
    }
    // Y bounces the same way off its own limits.
    MirrorWindow = {50, 98, 1, 1};
    // X starts at 50 and stays far from its limits here, so only Y turns.
    std::vector<int> ys;
    for (int k = 0; k < 4; ++k) {
        MoveMirrorWindow(f);
        ys.push_back(MirrorWindow.Y);
    }
    EXPECT_EQ(ys, (std::vector<int>{99, 100, 99, 98}));
}

TEST_F(MirrorWindowTest, TheWindowSweepsTheWholeReachOfItsFigure) {
    struct Case {
        int mirror;
        const char* res;
        int low_x, high_x, low_y, high_y;
    };
    const Case cases[] = {
        {1, "High", 1, 160, 1, 100},
        {4, "Medium", 1, 270, 1, 150},
        {6, "Low", 0, 294, 0, 174},
    };
    for (const Case& c : cases) {
        Choose(c.mirror, c.res);
        StartMirrorWindow();
        // The starting extremes lie outside every reach, so the first move replaces them.
        int low_x = 999, high_x = -1, low_y = 999, high_y = -1;
        // The widest reach here, 0 to 294, takes 588 moves there and back, so 2000 moves touch
        // both ends from any start.
        for (int n = 0; n < 2000; ++n) {
            MoveMirrorWindow(Figure(c.mirror, c.res));
            low_x = std::min(low_x, MirrorWindow.X);
            high_x = std::max(high_x, MirrorWindow.X);
            low_y = std::min(low_y, MirrorWindow.Y);
            high_y = std::max(high_y, MirrorWindow.Y);
        }
        EXPECT_EQ(low_x, c.low_x) << c.mirror << " " << c.res;
        EXPECT_EQ(high_x, c.high_x) << c.mirror << " " << c.res;
        EXPECT_EQ(low_y, c.low_y) << c.mirror << " " << c.res;
        EXPECT_EQ(high_y, c.high_y) << c.mirror << " " << c.res;
    }
}

TEST_F(MirrorWindowTest, StartPositionComesFromTwoDrawsAndBothDirectionsPointForward) {
    const char* const resolutions[] = {"High", "Medium", "Low"};
    std::uint64_t seed = 500;
    for (int mirror = 1; mirror <= 8; ++mirror) {
        for (const char* res : resolutions) {
            Choose(mirror, res);
            const MirrorFigure& f = Figure(mirror, res);
            // The third value is not used for the position; it is compared with the generator's
            // next draw to show how many were consumed.
            const std::vector<double> r = ReplayedDraws(machine(), ++seed, 3);
            // Directions of -1 make sure that the 1s checked below were set by the start and not
            // left over.
            MirrorWindow = {0, 0, -1, -1};
            StartMirrorWindow();
            EXPECT_EQ(MirrorWindow.X, Below(r[0], f.a) + 2) << f.name;
            EXPECT_EQ(MirrorWindow.Y, Below(r[1], f.b) + 2) << f.name;
            EXPECT_EQ(MirrorWindow.dX, 1);
            EXPECT_EQ(MirrorWindow.dY, 1);
            EXPECT_EQ(platform::Random(), r[2]) << f.name << ": exactly two draws";
        }
    }
}

TEST_F(MirrorWindowTest, Mode9HasNoWindowAndDrawsNothingAtTheStart) {
    Choose(9, "High");
    // The first replayed draw must still be the next one after the start, which shows that mode 9
    // consumed none.
    const std::vector<double> r = ReplayedDraws(machine(), 8, 1);
    MirrorWindow = {0, 0, -1, -1};
    StartMirrorWindow();
    EXPECT_EQ(MirrorWindow.dX, 1);
    EXPECT_EQ(MirrorWindow.dY, 1);
    EXPECT_EQ(platform::Random(), r[0]);
}

TEST_F(MirrorWindowTest, Mode8MediumMayStartPastItsLimitAndTurnsAtOnce) {
    // Find a seed whose first draw puts X at 278, one above HX 277.
    std::uint64_t seed = 1;
    while (Below(ReplayedDraws(machine(), seed, 1)[0], 277) + 2 != 278) ++seed;
    // The last replay of the loop leaves the generator ready to repeat the draw found, so nothing
    // may draw before the start.
    Choose(8, "Medium");
    StartMirrorWindow();
    ASSERT_EQ(MirrorWindow.X, 278);
    Settings.Palette = "Bars";
    DrawMirrorFrame();
    EXPECT_EQ(MirrorWindow.X, 277);
    EXPECT_EQ(MirrorWindow.dX, -1);
}

TEST_F(MirrorWindowTest, TheFirstFrameAlreadyShowsTheMovedWindow) {
    Choose(1, "High");
    StartMirrorWindow();
    // The position is saved before drawing because the frame itself moves the window; the picture
    // must then match the field one pixel further right and down.
    const int X0 = MirrorWindow.X, Y0 = MirrorWindow.Y;
    DrawMirrorFrame();
    for (int p = 0; p <= 159; ++p)
        for (int q = 0; q <= 99; ++q)
            ASSERT_EQ(GetPixel(p, q, DrawTarget), GetPixel(X0 + 1 + p, Y0 + 1 + q, SourceField))
                << p << ", " << q;
}

TEST_F(MirrorWindowTest, ThePaletteShiftsBeforeEveryLineWhoseIndexIsAMultipleOfLPS) {
    struct Case {
        int mirror;
        const char* res;
        int lps;
        int shifts;
    };
    const Case cases[] = {
        {1, "High", 100, 2},  // before lines 0 and 100
        {1, "High", 159, 2},  // before lines 0 and 159
        {1, "High", 1, 160},  // before every line
        {3, "High", 100, 1},  // lines 1 to 159: before line 100 only
        {3, "High", 159, 1},
        {3, "High", 1, 159},  // never before line 0, which mode 3 at "High" does not draw
        {1, "Medium", 100, 1},
        {6, "Low", 10, 3},  // lines 0 to 25: before 0, 10 and 20
        {9, "High", 1, 1},  // mode 9 shifts once a frame whatever LPS is
        {9, "Low", 159, 1},
    };
    Settings.Palette = "Bars";
    for (const Case& c : cases) {
        Choose(c.mirror, c.res);
        Settings.LPS = static_cast<std::uint16_t>(c.lps);
        StartMirrorWindow();
        // Set after the start and right before the frame, so that the count covers this one frame.
        DistinctRegisters();
        DrawMirrorFrame();
        EXPECT_EQ(RotationsSinceDistinct(), c.shifts)
            << c.mirror << " " << c.res << " LPS " << c.lps;
    }
}

TEST_F(MirrorWindowTest, TheDrawingPausesDelayBeforeEveryLine) {
    struct Case {
        int mirror;
        const char* res;
        unsigned pauses;
    };
    const Case cases[] = {
        {1, "High", 160},  {1, "Medium", 80}, {6, "High", 50},
        {6, "Medium", 26}, {3, "High", 159},  {9, "High", 1},
    };
    Settings.Delay = 10;
    for (const Case& c : cases) {
        Choose(c.mirror, c.res);
        StartMirrorWindow();
        // The machine's counters run on from case to case, so each frame is measured as a
        // difference.
        const unsigned long calls = machine().PauseCalls();
        const unsigned long long paused = machine().MillisecondsPaused();
        DrawMirrorFrame();
        EXPECT_EQ(machine().PauseCalls() - calls, c.pauses) << c.mirror << " " << c.res;
        EXPECT_EQ(machine().MillisecondsPaused() - paused, 10ull * c.pauses) << c.mirror;
    }
}

// Delay keeps the default set by the fixture, and the clock must not advance by even a
// microsecond.
TEST_F(MirrorWindowTest, WithoutDelayNoTimePassesWhileAFrameIsDrawn) {
    Choose(1, "High");
    StartMirrorWindow();
    const std::uint64_t before = machine().ClockMicroseconds();
    DrawMirrorFrame();
    EXPECT_EQ(machine().ClockMicroseconds(), before);
}

TEST_F(MirrorWindowTest, Mode9ShowsTheWholeFieldUnmirrored) {
    Choose(9, "Medium");
    StartMirrorWindow();
    DrawMirrorFrame();
    EXPECT_TRUE(std::equal(SourceField.begin(), SourceField.end(), DrawTarget.begin()));
}

}  // namespace
}  // namespace cs
