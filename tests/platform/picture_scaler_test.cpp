#include "platform/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace platform {
namespace {

// The source pixel under the centre of target pixel t, in extended reals: the plain
// definition of nearest-neighbour scaling that the scaler's integer arithmetic must match.
int ReferenceSource(int t, int source, int target) {
    return static_cast<int>(std::floor((t + 0.5L) * source / target));
}

TEST(ScaleRunsTest, RunsOfHandWorkedSizes) {
    struct Case {
        int source, target;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {2, 6, {3, 3}},           // a whole multiple
        {2, 3, {1, 2}},           // centres at 1/3, 1, 5/3 of a source pixel
        {3, 2, {1, 0, 1}},        // shrunk: centres at 0.75 and 2.25
        {4, 9, {2, 2, 3, 2}},     // centres at 0.22, 0.67, ..., 3.78
        {1, 5, {5}},              //
        {5, 1, {0, 0, 1, 0, 0}},  // the middle one
    };
    for (const Case& c : cases) {
        const ScaleRuns runs(c.source, c.target);
        std::vector<int> got;
        for (int i = 0; i < c.source; ++i) got.push_back(runs.Run(i));
        EXPECT_EQ(got, c.runs) << c.source << " -> " << c.target;
    }
}

TEST(ScaleRunsTest, EveryTargetPixelCoveredOnceByTheSourcePixelUnderItsCentre) {
    for (int source : {200, 320, 400, 640}) {
        for (int target = 1; target <= 2200; target += (target < 100 ? 1 : 7)) {
            const ScaleRuns runs(source, target);
            int t = 0;
            for (int i = 0; i < source; ++i) {
                for (int k = 0; k < runs.Run(i); ++k, ++t) {
                    ASSERT_EQ(ReferenceSource(t, source, target), i)
                        << source << " -> " << target << " at " << t;
                }
            }
            ASSERT_EQ(t, target) << source << " -> " << target;
        }
    }
}

struct Block {
    int width, height, pitch_pixels;
};

class PictureScalerTest : public ::testing::Test {
  protected:
    PictureScalerTest() {
        std::mt19937 random(11);
        for (std::uint32_t& pixel : lookup_) pixel = random() | 1u;  // never the guard's 0
    }

    // Random indices, so that every source pixel differs from its neighbours.
    static std::vector<std::uint8_t> Indices(int width, int height, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
        for (std::uint8_t& i : indices) i = static_cast<std::uint8_t>(random());
        return indices;
    }

    // Scales into a block inside a larger buffer of zeros and checks every pixel against the
    // reference, and that nothing outside the block (the row padding, the rows around it)
    // was written.
    void ExpectScaledExactly(PictureScaler& scaler, int source_width, int source_height,
                             const Block& block, unsigned seed) {
        const std::vector<std::uint8_t> indices = Indices(source_width, source_height, seed);
        const IndexedView view{indices.data(), source_width, source_height, nullptr};
        const int guard_rows = 2;
        std::vector<std::uint32_t> buffer(
            static_cast<std::size_t>(block.pitch_pixels) * (block.height + 2 * guard_rows), 0);
        std::uint32_t* first =
            buffer.data() + static_cast<std::size_t>(guard_rows) * block.pitch_pixels;
        scaler.Scale(view, lookup_, first, block.pitch_pixels * 4, block.width, block.height);
        std::vector<int> source_x(static_cast<std::size_t>(block.width));
        std::vector<int> source_y(static_cast<std::size_t>(block.height));
        for (int x = 0; x < block.width; ++x)
            source_x[x] = ReferenceSource(x, source_width, block.width);
        for (int y = 0; y < block.height; ++y)
            source_y[y] = ReferenceSource(y, source_height, block.height);
        long wrong = 0;
        for (int y = -guard_rows; y < block.height + guard_rows; ++y) {
            for (int x = 0; x < block.pitch_pixels; ++x) {
                const std::uint32_t got =
                    first[static_cast<std::ptrdiff_t>(y) * block.pitch_pixels + x];
                std::uint32_t want = 0;
                if (y >= 0 && y < block.height && x < block.width) {
                    want = lookup_[indices[static_cast<std::size_t>(source_y[y]) * source_width +
                                           source_x[x]]];
                }
                if (got != want && ++wrong <= 3) {
                    ADD_FAILURE() << source_width << "x" << source_height << " -> " << block.width
                                  << "x" << block.height << " at (" << x << ", " << y << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << source_width << "x" << source_height << " -> " << block.width << "x"
                            << block.height;
    }

    PixelLookup lookup_{};
};

TEST_F(PictureScalerTest, GraphicsAndTextPicturesAtWholeFractionalAndShrunkSizes) {
    const Block blocks[] = {
        {320, 240, 320},    {640, 480, 640},    {1280, 960, 1300},   // whole multiples wide
        {1440, 1080, 1440}, {1067, 800, 1100},  {853, 640, 853},     // fractional
        {1001, 751, 1001},  {1920, 1440, 1920}, {4800, 3600, 4800},  // 6x, 15x: long runs
        {5120, 3840, 5121}, {6000, 4500, 6000},                      // runs beyond 16
        {100, 75, 101},     {3, 2, 3},          {1, 1, 1},           // shrunk
    };
    PictureScaler scaler;
    unsigned seed = 1;
    for (const Block& block : blocks) {
        ExpectScaledExactly(scaler, 320, 200, block, seed++);
        ExpectScaledExactly(scaler, 640, 400, block, seed++);
    }
}

TEST_F(PictureScalerTest, EveryWidthAndHeightUpToTwiceThePicture) {
    PictureScaler scaler;
    for (int width = 1; width <= 700; width += 3) {
        ExpectScaledExactly(scaler, 320, 200, {width, (width * 3 + 2) / 4, width + 5}, 7);
    }
    for (int height = 1; height <= 450; height += 7) {
        ExpectScaledExactly(scaler, 320, 200, {333, height, 333}, 8);
    }
}

// A target written in bands of source rows, each band into a buffer of its own placed where
// the band's rows start, is the target written whole: every band starts at its first row
// and writes neither a row of the next band nor past its own.
TEST_F(PictureScalerTest, BandsOfRowsMakeTheWholePicture) {
    struct Case {
        int width, height, band;
    };
    const Case cases[] = {
        {1280, 960, 7}, {1440, 1080, 1}, {1067, 800, 13}, {853, 640, 200}, {100, 75, 3},
    };
    const std::vector<std::uint8_t> indices = Indices(320, 200, 5);
    const IndexedView view{indices.data(), 320, 200, nullptr};
    for (const Case& c : cases) {
        PictureScaler whole_scaler;
        std::vector<std::uint32_t> whole(static_cast<std::size_t>(c.width) * c.height);
        whole_scaler.Scale(view, lookup_, whole.data(), c.width * 4, c.width, c.height);

        PictureScaler band_scaler;
        const ScaleRuns& rows = band_scaler.Rows(200, c.height);
        std::vector<std::uint32_t> banded(whole.size(), 0);
        for (int first = 0; first < 200; first += c.band) {
            const int end = std::min(first + c.band, 200);
            const int band_rows = rows.Start(end) - rows.Start(first);
            // One guard row after the band.
            std::vector<std::uint32_t> band(static_cast<std::size_t>(c.width) * (band_rows + 1), 0);
            band_scaler.ScaleRows(view, lookup_, band.data(), c.width * 4, c.width, c.height, first,
                                  end);
            EXPECT_TRUE(std::all_of(band.end() - c.width, band.end(),
                                    [](std::uint32_t pixel) { return pixel == 0; }))
                << c.width << "x" << c.height << " band from row " << first;
            std::copy(band.begin(), band.end() - c.width,
                      banded.begin() + static_cast<std::ptrdiff_t>(rows.Start(first)) * c.width);
        }
        EXPECT_EQ(rows.Start(200), c.height);
        EXPECT_TRUE(banded == whole) << c.width << "x" << c.height << " in bands of " << c.band;
    }
}

}  // namespace
}  // namespace platform
