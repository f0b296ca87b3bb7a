#include "mirror/mirror_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mirror/figure_drawing.h"
#include "mirror/figure_walk.h"
#include "mirror/mirror_test.h"
#include "mirror/mirror_window.h"

namespace cs {
namespace {

class MirrorFiguresTest : public testing::MirrorTest {};

// The lowest and highest corner the window can reach: a limit is tested before the step, so
// the window goes one past each limit; a start beyond the high limit turns at the first step.
int LowestX(const MirrorFigure& f) {
    return f.LX - 1;
}
int HighestX(const MirrorFigure& f) {
    return f.HX + 1;
}
int LowestY(const MirrorFigure& f) {
    return f.LY - 1;
}
int HighestY(const MirrorFigure& f) {
    return f.HY + 1;
}

struct Rectangle {
    int left, right, top, bottom;  // inclusive
};

// Which pixels every frame writes, and that no frame writes any other.
struct WrittenCase {
    int mirror;
    const char* res;
    Rectangle written;
};
const WrittenCase kWritten[] = {
    {1, "High", {0, 318, 0, 198}},  {1, "Medium", {0, 317, 1, 199}},  {1, "Low", {0, 317, 0, 197}},
    {2, "High", {0, 318, 0, 198}},  {2, "Medium", {0, 317, 0, 197}},  {2, "Low", {0, 317, 0, 197}},
    {3, "High", {1, 319, 1, 199}},  {3, "Medium", {0, 319, 2, 199}},  {3, "Low", {0, 319, 2, 199}},
    {4, "High", {60, 258, 0, 198}}, {4, "Medium", {60, 257, 0, 197}}, {4, "Low", {60, 257, 0, 197}},
    {5, "High", {60, 258, 0, 198}}, {5, "Medium", {60, 257, 1, 198}}, {5, "Low", {60, 257, 1, 198}},
    {6, "High", {60, 256, 0, 196}}, {6, "Medium", {60, 261, 0, 199}}, {6, "Low", {60, 261, 0, 199}},
    {7, "High", {60, 256, 0, 196}}, {7, "Medium", {60, 256, 0, 196}}, {7, "Low", {60, 256, 0, 196}},
    {8, "High", {0, 316, 0, 196}},  {8, "Medium", {0, 313, 0, 196}},  {8, "Low", {0, 313, 0, 193}},
};

TEST_F(MirrorFiguresTest, EveryFrameWritesExactlyItsRectangle) {
    constexpr std::uint8_t kUnwritten = 255;
    // The field never holds the sentinel, so a written pixel always shows.
    FillField([](int x, int y) { return (x + 3 * y) % 255; });
    for (const WrittenCase& c : kWritten) {
        const MirrorFigure& f = Figure(c.mirror, c.res);
        struct Corner {
            int x, y;
        };
        const Corner corners[] = {{LowestX(f), LowestY(f)},
                                  {HighestX(f), HighestY(f)},
                                  {LowestX(f), HighestY(f)},
                                  {(f.LX + f.HX) / 2, (f.LY + f.HY) / 2}};
        for (const Corner& corner : corners) {
            FillSurface(DrawTarget, kUnwritten);
            DrawFigure(f, corner.x, corner.y);
            int wrong = 0;
            for (int y = 0; y < kScreenHeight; ++y) {
                for (int x = 0; x < kScreenWidth; ++x) {
                    const bool inside = x >= c.written.left && x <= c.written.right &&
                                        y >= c.written.top && y <= c.written.bottom;
                    const bool written = GetPixel(x, y, DrawTarget) != kUnwritten;
                    if (inside != written && wrong++ < 3)
                        ADD_FAILURE() << f.name << " at " << c.res << ", window (" << corner.x
                                      << ", " << corner.y << "): pixel (" << x << ", " << y << ") "
                                      << (written ? "written" : "not written");
                }
            }
        }
    }
}

TEST_F(MirrorFiguresTest, EveryReadFallsInsideTheField) {
    for (const MirrorFigure& f : MirrorFigures()) {
        const int last_j = f.J1 == kInnerUpToI ? f.I1 : f.J1;
        EXPECT_GE(LowestX(f), 0) << f.name;
        EXPECT_GE(LowestY(f), 0) << f.name;
        EXPECT_LE(HighestX(f) + f.I1, kScreenWidth - 1) << f.name;
        EXPECT_LE(HighestY(f) + last_j, kScreenHeight - 1) << f.name;
        // Every start lies within the reach of the window.
        EXPECT_GE(2, LowestX(f)) << f.name;
        EXPECT_LE(f.a + 1, HighestX(f)) << f.name;
        EXPECT_LE(f.b + 1, HighestY(f)) << f.name;
    }
}

TEST_F(MirrorFiguresTest, EveryWriteFallsInsideTheDrawTarget) {
    for (const MirrorFigure& f : MirrorFigures()) {
        for (int i = f.I0; i <= f.I1; ++i) {
            WalkFigureLine(f, i, [&](int j, int x, int width, int y) {
                ASSERT_TRUE(y >= 0 && y < kScreenHeight && x >= 0 && x + width <= kScreenWidth)
                    << f.name << " (i, j) = (" << i << ", " << j << ") writes " << x << "+" << width
                    << ", " << y;
            });
        }
    }
}

TEST_F(MirrorFiguresTest, OnlyMode6MediumLowListsRowsBelowTheSurfaceAndOnlyRows200And201) {
    // The walk leaves these rows out; count them from the row terms themselves.
    for (const MirrorFigure& f : MirrorFigures()) {
        std::vector<int> below;
        for (int i = f.I0; i <= f.I1; ++i)
            for (int j = 0; j <= f.LastJ(i); ++j)
                for (const FigureGroup& group : f.groups)
                    for (const FigureTerm& row : group.rows)
                        if (EvaluateTerm(row, i, j) >= kScreenHeight)
                            below.push_back(EvaluateTerm(row, i, j));
        if (f.name == "6 Medium/Low") {
            ASSERT_FALSE(below.empty());
            for (int y : below) EXPECT_TRUE(y == 200 || y == 201) << y;
        } else {
            EXPECT_TRUE(below.empty()) << f.name;
        }
    }
}

TEST_F(MirrorFiguresTest, DrawingFromTheMapGivesTheBytesOfTheWalk) {
    // DrawFigure walks a figure the first time it draws it and reads its map from then on, so
    // every corner after the first comes from the map.
    // A background of its own, so that pixels no figure writes must be left alone too.
    std::vector<std::uint8_t> walked(kScreenBytes);
    for (const MirrorFigure& f : MirrorFigures()) {
        const int corners[][2] = {{LowestX(f), LowestY(f)},
                                  {HighestX(f), HighestY(f)},
                                  {HighestX(f), LowestY(f)},
                                  {(f.LX + f.HX) / 3, (f.LY + f.HY) / 3}};
        for (const auto& corner : corners) {
            for (std::size_t k = 0; k < kScreenBytes; ++k)
                DrawTarget[k] = static_cast<std::uint8_t>(k * 7 + 3);
            DrawFigureByWalking(f, corner[0], corner[1]);
            std::copy(DrawTarget.begin(), DrawTarget.end(), walked.begin());
            for (std::size_t k = 0; k < kScreenBytes; ++k)
                DrawTarget[k] = static_cast<std::uint8_t>(k * 7 + 3);
            DrawFigure(f, corner[0], corner[1]);
            ASSERT_TRUE(std::equal(walked.begin(), walked.end(), DrawTarget.begin()))
                << f.name << " at (" << corner[0] << ", " << corner[1] << ")";
        }
    }
}

TEST_F(MirrorFiguresTest, Mode1HighMirrorsTheWindowIntoFourQuadrants) {
    const int X = 40, Y = 30;
    DrawFigure(Figure(1, "High"), X, Y);
    for (int p = 0; p <= 159; ++p) {
        for (int q = 0; q <= 99; ++q) {
            const std::uint8_t w = GetPixel(X + p, Y + q, SourceField);
            ASSERT_EQ(GetPixel(p, q, DrawTarget), w) << p << ", " << q;
            ASSERT_EQ(GetPixel(318 - p, q, DrawTarget), w) << p << ", " << q;
            ASSERT_EQ(GetPixel(p, 198 - q, DrawTarget), w) << p << ", " << q;
            ASSERT_EQ(GetPixel(318 - p, 198 - q, DrawTarget), w) << p << ", " << q;
        }
    }
}

TEST_F(MirrorFiguresTest, Mode7TopBandShowsTheDiagonalSymmetricWindowAndTheMiddleItsReflection) {
    const int X = 123, Y = 45;
    DrawFigure(Figure(7, "High"), X, Y);
    auto window = [&](int p, int q) { return GetPixel(X + p, Y + q, SourceField); };
    // The telling pixels: 10 right of and 3 below the top-left copy's corner, and the other
    // way round, both show window pixel (10, 3).
    EXPECT_EQ(GetPixel(70, 3, DrawTarget), window(10, 3));
    EXPECT_EQ(GetPixel(63, 10, DrawTarget), window(10, 3));
    for (int p = 0; p <= 49; ++p) {
        for (int q = 0; q <= 49; ++q) {
            // In the top band both groups write; the later write leaves (larger, smaller).
            ASSERT_EQ(GetPixel(60 + p, q, DrawTarget), window(std::max(p, q), std::min(p, q)))
                << p << ", " << q;
            // In the band below, only group B writes: the window reflected about its diagonal.
            if (q <= 48) {
                ASSERT_EQ(GetPixel(60 + p, 98 - q, DrawTarget), window(q, p)) << p << ", " << q;
            }
        }
    }
}

TEST_F(MirrorFiguresTest, Mode3MediumShowsTheLastFourPixelGroupWhole) {
    // Only the last right-hand group (i = 79, columns 316 to 319) keeps all four pixels; the
    // group before it (columns 314 to 317) is painted over in its right half.
    const int X = 100, Y = 50;
    DrawFigure(Figure(3, "Medium"), X, Y);
    // Group A at i = 79 writes rows 2R(j) + 2 and 2R(j) + 3; at j = 0 that is rows 2 and 3,
    // and no later write reaches those columns and rows with another colour.
    const std::uint8_t last =
        GetPixel(X + 79, Y + 1, SourceField);  // j = 1 is the last j with R(j) = 0
    for (int x = 316; x <= 319; ++x) EXPECT_EQ(GetPixel(x, 2, DrawTarget), last) << x;
}

TEST_F(MirrorFiguresTest, ChoiceFollowsModeAndExactResolutionWord) {
    EXPECT_EQ(&Figure(7, "High"), &Figure(7, "Medium"));
    EXPECT_EQ(&Figure(7, "High"), &Figure(7, "Low"));
    for (int mirror = 2; mirror <= 6; ++mirror)
        EXPECT_EQ(&Figure(mirror, "Medium"), &Figure(mirror, "Low")) << mirror;
    for (int mirror : {1, 8}) {
        EXPECT_NE(&Figure(mirror, "High"), &Figure(mirror, "Medium")) << mirror;
        EXPECT_NE(&Figure(mirror, "Medium"), &Figure(mirror, "Low")) << mirror;
    }
    EXPECT_EQ(ChooseMirrorFigure(9, "High"), nullptr);
    EXPECT_EQ(ChooseMirrorFigure(1, "high"), nullptr);
    EXPECT_EQ(ChooseMirrorFigure(1, "High "), nullptr);
    EXPECT_EQ(MirrorFigures().size(), 17u);
}

}  // namespace
}  // namespace cs
