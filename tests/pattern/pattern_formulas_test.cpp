#include "pattern/pattern_formulas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/settings.h"
#include "pattern/field_digests.h"
#include "pattern/pattern_terms.h"
#include "pattern/reference_patterns.h"
#include "pattern/trig_tables.h"
#include "test_machine.h"

namespace cs {
namespace {

class PatternFormulasTest : public testing::MachineTest {};

struct PixelCase {
    int pattern;
    int x;
    int y;
    std::uint8_t colour;
    const char* why;
};

TEST_F(PatternFormulasTest, NamedPixelsHaveTheirWorkedOutColours) {
    const PixelCase cases[] = {
        {0, 0, 0, 32, "W(1,000,000) = 16,960; 16,960 / 2 / (200 / 200) = 8480"},
        {0, 319, 199, 12, "W(1,800,981) = 31,509; E about 20,492.7"},
        {11, 181, 0, 96, "181 * 181 = 32,761 still fits 16 bits"},
        {11, 182, 0, 133, "182 * 182 is the first square that wraps"},
        {11, 200, 0, 49, "-25,536 / 2000 rounds inside -12.768: index 201, not 202"},
        {68, 160, 100, 248, "S(0) = 0, E = -520"},
        {68, 0, 0, 135, "S(-160 - 100) * 200"},
        {19, 10, 10, 240, "T(E) = 60, times 4"},
        {31, 0, 0, 27, "C(0) * C(1) * 255 about 137.78, 137 div 5"},
        {31, 3, 195, 255, "T(E) = -6, -6 div 5 = -1"},
        {64, 0, 0, 0, "L(0, 0) = 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternColourOf(c.pattern, c.x, c.y), c.colour)
            << "pattern " << c.pattern << " at (" << c.x << ", " << c.y << "): " << c.why;
    }
}

// The 16-bit wrap of the whole-number terms: the exact value brought into -32,768 ... 32,767.
TEST_F(PatternFormulasTest, SixteenBitTermsWrapModulo65536) {
    struct WrapCase {
        long double exact;
        long double wrapped;
    };
    const WrapCase cases[] = {
        {1'000'000, 16'960},  // pattern 0 at (0, 0)
        {1'800'981, 31'509},  // pattern 0 at (319, 199)
        {32'761, 32'761},     // 181 * 181, the largest square that fits
        {33'124, -32'412},    // 182 * 182
        {40'000, -25'536},    // 200 * 200
        {-32'768, -32'768},  {65'536, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(formula::W(c.exact), c.wrapped) << double(c.exact);
}

// Pattern 11 at (200, 0), by hand: the lookup of the rounded quotient reads entry 201, and
// E = (S + C(0)) * 255 = (sin 0.201 + 1) * 255, about 305.9, so N = 305 and the colour 49;
// entry 202, which the unrounded quotient would read, gives 306.2, colour 50.
TEST_F(PatternFormulasTest, Pattern11ReadsTheEntryOfTheRoundedQuotient) {
    EXPECT_EQ(TableIndex(RoundToSixByteReal(-25536.0L / 2000)), 201);
    EXPECT_EQ(static_cast<int>((SinTable[201] + 1.0L) * 255) % 256, 49);
    EXPECT_EQ(static_cast<int>((SinTable[202] + 1.0L) * 255) % 256, 50);
    EXPECT_EQ(PatternColourOf(11, 200, 0), 49);
}

TEST_F(PatternFormulasTest, Pattern27IsZeroAlongTheTopRowAndTheLeftColumn) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(PatternColourOf(27, x, 0), 0) << x;
    for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(PatternColourOf(27, 0, y), 0) << y;
    EXPECT_NE(PatternColourOf(27, 100, 100), 0);
}

TEST_F(PatternFormulasTest, PatternColourFollowsTheSetting) {
    Settings.Pattern = 0;
    EXPECT_EQ(PatternColour(0, 0), 32);
    Settings.Pattern = 68;
    EXPECT_EQ(PatternColour(160, 100), 248);
    Settings.Pattern = 69;  // no formula
    EXPECT_EQ(PatternColour(0, 0), 0);
}

// The independent transcription of nineteen formulas, over the whole field.
TEST_F(PatternFormulasTest, AgreesWithAPlainTranscriptionAtEveryPixel) {
    for (const auto& [pattern, formula] : reference::ReferencePatterns()) {
        int differences = 0;
        for (int x = 0; x < kScreenWidth; ++x) {
            for (int y = 0; y < kScreenHeight; ++y) {
                const auto expected = static_cast<std::uint8_t>(formula(x, y));
                const std::uint8_t actual =
                    PatternColourOf(static_cast<std::uint8_t>(pattern),
                                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
                if (actual != expected && ++differences <= 3) {
                    ADD_FAILURE() << "pattern " << pattern << " at (" << x << ", " << y
                                  << "): " << int(actual) << ", expected " << int(expected);
                }
            }
        }
        EXPECT_EQ(differences, 0) << "pattern " << pattern;
    }
}

// Digests of the 69 whole fields, from a separate evaluation of the formulas as written:
// tools/reference_fields parses them from tools/reference_fields/formulas.txt and evaluates
// them with its own tables, lookups, 6-byte rounding and 16-bit wraps, sharing no code with
// src/ (CONTRIBUTING.md says how to run it; a test checks that the table is what it gives).
// The two pixels make a failure readable; the digest catches any pixel of the field that
// differs.
TEST_F(PatternFormulasTest, EveryFieldMatchesAnIndependentEvaluationOfItsFormula) {
    const auto& digests = golden::kFieldDigests;
    ASSERT_EQ(std::size(digests), static_cast<std::size_t>(kPatternCount));
    std::array<std::uint8_t, kScreenHeight> column;
    for (const auto& d : digests) {
        const auto pattern = static_cast<std::uint8_t>(d.pattern);
        EXPECT_EQ(PatternColourOf(pattern, 100, 57), d.at_100_57) << "pattern " << d.pattern;
        EXPECT_EQ(PatternColourOf(pattern, 301, 187), d.at_301_187) << "pattern " << d.pattern;
        std::array<std::uint8_t, kScreenWidth * kScreenHeight> field;
        for (int x = 0; x < kScreenWidth; ++x) {
            PatternColumn(pattern, x, column);
            for (int y = 0; y < kScreenHeight; ++y) field[y * kScreenWidth + x] = column[y];
        }
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (const std::uint8_t c : field) hash = (hash ^ c) * 0x100000001b3ull;
        EXPECT_EQ(hash, d.fnv1a) << "pattern " << d.pattern;
    }
}

// The column path, with the formula compiled into the loop, against one call per pixel.
TEST_F(PatternFormulasTest, ColumnsEqualPixelByPixelEvaluationForEveryPattern) {
    std::array<std::uint8_t, kScreenHeight> column;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        for (int x = 0; x < kScreenWidth; ++x) {
            PatternColumn(static_cast<std::uint8_t>(pattern), x, column);
            for (int y = 0; y < kScreenHeight; ++y) {
                ASSERT_EQ(column[y], PatternColourOf(static_cast<std::uint8_t>(pattern),
                                                     static_cast<std::int16_t>(x),
                                                     static_cast<std::int16_t>(y)))
                    << "pattern " << pattern << " at (" << x << ", " << y << ")";
            }
        }
    }
}

// No formula is flat or broken into a few colours: each spreads over many of the 256.
TEST_F(PatternFormulasTest, EveryPatternUsesManyColours) {
    std::array<std::uint8_t, kScreenHeight> column;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        std::array<bool, 256> seen{};
        for (int x = 0; x < kScreenWidth; ++x) {
            PatternColumn(static_cast<std::uint8_t>(pattern), x, column);
            for (const std::uint8_t c : column) seen[c] = true;
        }
        int count = 0;
        for (const bool s : seen) count += s;
        EXPECT_GE(count, 32) << "pattern " << pattern;
    }
}

}  // namespace
}  // namespace cs
