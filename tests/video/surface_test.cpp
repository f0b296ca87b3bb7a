/*
 * Checks the drawing calls on 320 by 200 surfaces of one byte per pixel, and the colour registers.
 * Most drawing tests work on a Surface laid over the fixture's own bytes, so they can draw through
 * the calls and then look straight into memory. The tests of Screen and DrawTarget use the shared
 * surfaces instead and set the graphics mode before they touch Screen.
 */
#include "video/surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_machine.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

class SurfaceTest : public testing::MachineTest {
  protected:
    // Declared before surface_, which is built over these bytes; members are initialised in the
    // order of their declaration.
    std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(kScreenBytes, 7);
    Surface surface_{bytes_};

    // Indices of the bytes that differ from the background colour 7.
    std::vector<std::size_t> Changed() const {
        // The indices come out in ascending order. A pixel drawn in colour 7 would not show up, so
        // the tests that use this draw in another colour.
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < kScreenBytes; ++i)
            if (bytes_[i] != 7) out.push_back(i);
        return out;
    }
};

TEST_F(SurfaceTest, RowStartHoldsTheOffsetOfEveryRow) {
    EXPECT_EQ(RowStart[0], 0);
    EXPECT_EQ(RowStart[1], 320);
    EXPECT_EQ(RowStart[199], 63680);
}

TEST_F(SurfaceTest, DrawSpanWritesExactlyTheHalfOpenRun) {
    struct Case {
        int x1, x2, y;
        std::size_t first, count;
    };
    // The count is x2 - x1 and the first index y * 320 + x1: from 3 to 8 in row 199 gives the five
    // bytes 63683 to 63687.
    const Case cases[] = {
        {10, 10, 5, 0, 0},              // empty span
        {10, 11, 5, 5 * 320 + 10, 1},   // one pixel
        {0, 320, 7, 7 * 320, 320},      // a full row, nothing of the next
        {3, 8, 199, 199 * 320 + 3, 5},  // odd count in the last row
        {0, 320, 199, 199 * 320, 320},
    };
    for (const Case& c : cases) {
        // Wipes the previous case's pixels, which would count as changed.
        std::fill(bytes_.begin(), bytes_.end(), 7);
        DrawSpan(c.x1, c.x2, c.y, 42, surface_);
        const auto changed = Changed();
        // Has to stop the test on a mismatch, since the loop below indexes changed up to the
        // expected count.
        ASSERT_EQ(changed.size(), c.count) << c.x1 << ".." << c.x2 << " row " << c.y;
        for (std::size_t k = 0; k < c.count; ++k) EXPECT_EQ(changed[k], c.first + k);
    }
}

TEST_F(SurfaceTest, AdjoiningSpansMeetWithoutOverlap) {
    DrawSpan(20, 30, 4, 1, surface_);
    DrawSpan(30, 45, 4, 2, surface_);
    // Starts and ends one pixel outside the spans. At the seam, 29 has to be 1 still and 30
    // already 2.
    for (int x = 19; x <= 45; ++x) {
        const std::uint8_t expected = x < 20 ? 7 : x < 30 ? 1 : x < 45 ? 2 : 7;
        EXPECT_EQ(GetPixel(x, 4, surface_), expected) << x;
    }
}

TEST_F(SurfaceTest, GetPixelReturnsWhatTheLastOperationStored) {
    FillSurface(surface_, 9);
    EXPECT_EQ(GetPixel(319, 199, surface_), 9);
    // The last pixel of the picture: 199 * 320 + 319 = 63999.
    PutPixel(319, 199, 200, surface_);
    EXPECT_EQ(GetPixel(319, 199, surface_), 200);
    EXPECT_EQ(bytes_[63999], 200);
    PutPixel(0, 1, 3, surface_);
    EXPECT_EQ(bytes_[320], 3);
    std::vector<std::uint8_t> other(kScreenBytes, 0);
    other[12345] = 77;
    // Source first, then destination. The whole buffer is compared, so none of the earlier 9s may
    // survive.
    CopySurface(Surface(other), surface_);
    EXPECT_EQ(bytes_, other);
}

TEST_F(SurfaceTest, ScreenIsThePictureMemoryOfTheMachine) {
    SetGraphicsMode();
    PutPixel(5, 2, 99, Screen);
    EXPECT_EQ(machine().PictureBytes()[2 * 320 + 5], 99);
}

TEST_F(SurfaceTest, ReleasedDrawTargetKeepsItsPictureAndStorage) {
    AllocateDrawTarget();
    // Remembered to show that freeing and allocating again hands back the same memory, with the
    // picture uncleared.
    const std::uint8_t* storage = DrawTarget.data();
    FillSurface(DrawTarget, 0);
    PutPixel(100, 100, 55, DrawTarget);
    FreeDrawTarget();
    EXPECT_FALSE(DrawTargetInUse());
    SetGraphicsMode();
    CopySurface(DrawTarget, Screen);
    EXPECT_EQ(GetPixel(100, 100, Screen), 55);
    AllocateDrawTarget();
    EXPECT_EQ(DrawTarget.data(), storage);
    EXPECT_EQ(GetPixel(100, 100, DrawTarget), 55);
}

TEST_F(SurfaceTest, ColourRegistersGiveBackWhatWasWritten) {
    // Each component stays within 0 to 63 and follows its own formula, so swapped components show:
    // register 17 gets 17, 55 and 46.
    for (int i = 0; i < 256; ++i) {
        SetColour(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 64),
                  static_cast<std::uint8_t>((i * 7) % 64), static_cast<std::uint8_t>(63 - i % 64));
    }
    for (int i = 0; i < 256; ++i) {
        // 99 is never written above, so a component that GetColour left alone would be noticed.
        std::uint8_t r = 99, g = 99, b = 99;
        GetColour(static_cast<std::uint8_t>(i), r, g, b);
        EXPECT_EQ(r, i % 64);
        EXPECT_EQ(g, (i * 7) % 64);
        EXPECT_EQ(b, 63 - i % 64);
    }
    // Taken before the single write, to show that the other 255 registers keep their values.
    const platform::Registers before = machine().RegisterValues();
    SetColour(17, 1, 2, 3);
    for (int i = 0; i < 256; ++i) {
        if (i != 17) {
            EXPECT_EQ(machine().RegisterValues()[i], before[i]) << i;
        }
    }
}

}  // namespace
}  // namespace cs
