#include "mirror/source_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settings.h"
#include "export/png_compressed.h"
#include "pattern/pattern_formulas.h"
#include "run_command.h"
#include "test_machine.h"
#include "video/surface.h"

namespace cs {
namespace {

class SourceFieldTest : public testing::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        AllocateDrawTarget();
        AllocateSourceField();
        FillSurface(DrawTarget, 0);
        FillSurface(SourceField, 0);
        Settings.Pattern = 31;
        Settings.Mirror = 1;
    }
    void TearDown() override {
        FreeDrawTarget();
        FreeSourceField();
        MachineTest::TearDown();
    }

    // The static each pixel should get, column by column and top to bottom, from a second
    // generator seeded like the test machine's: the whole part of r * level, worked out here
    // with floorl on the exact product.
    static std::vector<int> ExpectedNoise(std::uint8_t level) {
        platform::HeadlessMachine replay;
        replay.Seed(12345);
        std::vector<int> noise(kScreenBytes);
        for (int x = 0; x < kScreenWidth; ++x)
            for (int y = 0; y < kScreenHeight; ++y)
                noise[y * kScreenWidth + x] =
                    static_cast<int>(floorl(static_cast<long double>(replay.Random()) * level));
        return noise;
    }

    // How the test machine's generator stands after the 64,000 draws: its next draw.
    static double DrawAfterTheField() {
        platform::HeadlessMachine replay;
        replay.Seed(12345);
        for (std::size_t i = 0; i < kScreenBytes; ++i) replay.Random();
        return replay.Random();
    }

    static void ExpectFieldIs(const std::vector<int>& noise) {
        int differences = 0;
        for (int x = 0; x < kScreenWidth; ++x) {
            for (int y = 0; y < kScreenHeight; ++y) {
                const int expected = (PatternColour(x, y) + noise[y * kScreenWidth + x]) % 256;
                if (GetPixel(x, y, SourceField) != expected && ++differences <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(differences, 0);
    }
};

TEST_F(SourceFieldTest, WithoutStaticTheFieldIsThePatternAndTheDrawsAreStillMade) {
    for (const std::uint8_t level : {0, 1}) {
        Restart({});
        Settings.Pattern = 31;
        Settings.Mirror = 1;
        Settings.Static = level;
        ComputeSourceField(1);
        ExpectFieldIs(std::vector<int>(kScreenBytes, 0));
        EXPECT_EQ(machine().Random(), DrawAfterTheField()) << "level " << int(level);
    }
}

// Each pixel gets its own draw, in column order, and the sum wraps round the 256 indices.
TEST_F(SourceFieldTest, StaticIsDrawnColumnByColumnAndWrapsRound) {
    for (const std::uint8_t level : {200, 255}) {
        Restart({});
        Settings.Pattern = 5;
        Settings.Mirror = 1;
        Settings.Static = level;
        ComputeSourceField(1);
        const std::vector<int> noise = ExpectedNoise(level);
        ExpectFieldIs(noise);
        EXPECT_EQ(machine().Random(), DrawAfterTheField());
        // The whole range 0 ... level - 1 turns up among 64,000 draws, and nothing beyond.
        EXPECT_EQ(*std::min_element(noise.begin(), noise.end()), 0);
        EXPECT_EQ(*std::max_element(noise.begin(), noise.end()), level - 1);
    }
}

TEST_F(SourceFieldTest, StaticOfOneDrawIsTheWholePartOfItsProduct) {
    const double largest_below_one = std::nextafter(1.0, 0.0);
    EXPECT_EQ(StaticNoise(largest_below_one, 255), 254);  // never 255
    EXPECT_EQ(StaticNoise(largest_below_one, 1), 0);
    EXPECT_EQ(StaticNoise(largest_below_one, 0), 0);
    EXPECT_EQ(StaticNoise(0.5, 200), 100);
    EXPECT_EQ(StaticNoise(0.0, 255), 0);
    // 0.7 * 10 is 7 in real numbers; the double nearest 0.7 lies below it, so 6.
    EXPECT_EQ(StaticNoise(0.7, 10), 6);
    EXPECT_EQ(WithStatic(200, 100), 44);
    EXPECT_EQ(WithStatic(250, 10), 4);
    EXPECT_EQ(WithStatic(3, 254), 1);
}

TEST_F(SourceFieldTest, ProgressBarRunsThroughTheColoursAcrossTheTopTwoRows) {
    FillSurface(Screen, 7);
    ComputeSourceField(1);
    for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(GetPixel(x, 0, Screen), x % 256) << x;
        ASSERT_EQ(GetPixel(x, 1, Screen), x % 256) << x;
    }
    EXPECT_EQ(GetPixel(255, 0, Screen), 255);
    EXPECT_EQ(GetPixel(300, 0, Screen), 44);
    EXPECT_EQ(GetPixel(300, 1, Screen), 44);
    // The rest of the Screen keeps what it showed.
    const auto rest = Screen.subspan(2 * kScreenWidth);
    EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](std::uint8_t c) { return c == 7; }));
}

TEST_F(SourceFieldTest, ModesFourToSevenStartFromACopyOfTheField) {
    for (int mode = 1; mode <= 9; ++mode) {
        FillSurface(DrawTarget, 0);
        Settings.Mirror = static_cast<std::uint8_t>(mode);
        Settings.Static = 40;
        ComputeSourceField(1);
        const bool copied = mode >= 4 && mode <= 7;
        if (copied) {
            EXPECT_TRUE(std::equal(DrawTarget.begin(), DrawTarget.end(), SourceField.begin()))
                << "mode " << mode;
        } else {
            EXPECT_TRUE(std::all_of(DrawTarget.begin(), DrawTarget.end(),
                                    [](std::uint8_t c) { return c == 0; }))
                << "mode " << mode;
        }
    }
}

// Spread over threads, the field, the bar and the generator end exactly as in one thread.
TEST_F(SourceFieldTest, ThreadsChangeNothing) {
    for (const std::uint8_t pattern : {0, 42, 63}) {
        Restart({});
        Settings.Pattern = pattern;
        Settings.Mirror = 5;
        Settings.Static = 77;
        ComputeSourceField(1);
        const std::vector<std::uint8_t> one(SourceField.begin(), SourceField.end());
        const std::vector<std::uint8_t> bar(Screen.begin(), Screen.begin() + 640);
        const double next = machine().Random();

        // Eight threads from the start, and the program's own choice: the calling thread
        // alone at first, helpers for the columns left of the slower patterns (63 here).
        for (const unsigned threads : {8u, 0u}) {
            Restart({});
            Settings.Pattern = pattern;
            Settings.Mirror = 5;
            Settings.Static = 77;
            FillSurface(SourceField, 0);
            FillSurface(DrawTarget, 0);
            if (threads) {
                ComputeSourceField(threads);
            } else {
                ComputeSourceField();
            }
            const std::string what = std::to_string(pattern) + " on " + std::to_string(threads);
            EXPECT_TRUE(std::equal(one.begin(), one.end(), SourceField.begin())) << what;
            EXPECT_TRUE(std::equal(one.begin(), one.end(), DrawTarget.begin())) << what;
            EXPECT_TRUE(std::equal(bar.begin(), bar.end(), Screen.begin())) << what;
            EXPECT_EQ(machine().Random(), next) << what;
        }
    }
}

// The whole program: mode 9 shows the field itself, so with no static the frame written out
// holds the pattern's colour at every pixel.
TEST(SourceFieldRunTest, ModeNineShowsExactlyTheFieldOfThePattern) {
    for (const int pattern : {0, 11, 42, 49, 63, 68}) {
        const std::string png = testing::TemporaryPath("field_" + std::to_string(pattern) + ".png");
        std::remove(png.c_str());
        const auto run =
            testing::RunCommand(testing::Binary() + " Mirror:9 Pattern:" + std::to_string(pattern) +
                                " Static:0 Quotes:Off --headless --frames 1 --png " + png);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        platform::ShownPicture picture;
        std::string error;
        ASSERT_TRUE(cs::ReadIndexedPng(png, picture, error)) << error;
        ASSERT_EQ(picture.indices.size(), kScreenBytes);
        int differences = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const std::uint8_t expected =
                    PatternColourOf(static_cast<std::uint8_t>(pattern),
                                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
                if (picture.indices[y * kScreenWidth + x] != expected && ++differences <= 3)
                    ADD_FAILURE() << "pattern " << pattern << " at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(differences, 0) << "pattern " << pattern;
        std::remove(png.c_str());
    }
}

}  // namespace
}  // namespace cs
