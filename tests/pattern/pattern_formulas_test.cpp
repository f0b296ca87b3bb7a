#include "pattern/pattern_formulas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/settings.h"
#include "pattern/pattern_terms.h"
#include "pattern/reference_patterns.h"
#include "pattern/trig_tables.h"
#include "test_machine.h"

namespace cs {
namespace {

class PatternFormulasTest : public testing::MachineTest {
  protected:
    static void SetUpTestSuite() { BuildTrigTables(); }
};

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

struct FieldDigest {
    int pattern;
    std::uint64_t fnv1a;  // of the 64,000 colours, row by row
    std::uint8_t at_100_57;
    std::uint8_t at_301_187;
};

// Digests of the 69 whole fields, from a separate evaluation of the formulas as written:
// a parser of their notation over exact rational arithmetic that rounds every operation to
// the 64-bit significand of the extended format (ties to even), the 6-byte real to 40 bits
// (ties away from zero), and builds its own tables the same way. The two pixels make a
// failure readable; the digest catches any pixel of the field that differs.
TEST_F(PatternFormulasTest, EveryFieldMatchesAnExactEvaluationOfItsFormula) {
    const FieldDigest digests[] = {
        {0, 0xf688a0473756a225ull, 246, 73},   {1, 0x925cf8753ea8b330ull, 42, 124},
        {2, 0x71d0aa84f535b1caull, 133, 226},  {3, 0x80209cc8b6ff3839ull, 1, 243},
        {4, 0x6b8ae603b6ca9425ull, 108, 48},   {5, 0x52ad92e351dd202full, 242, 239},
        {6, 0x8ac169dac1c62666ull, 46, 249},   {7, 0xbc488f051a9e58c7ull, 16, 250},
        {8, 0x93c39c36477259ebull, 11, 5},     {9, 0xf15491d7b1313c9full, 75, 208},
        {10, 0x5a50130819a3735full, 6, 160},   {11, 0x14ed05a0d4a63986ull, 14, 159},
        {12, 0x975b73d2af296fcaull, 13, 14},   {13, 0x41bcddc17c13ba2aull, 143, 2},
        {14, 0x6c0bb9bb6ae61313ull, 224, 219}, {15, 0x98ac11c142536c32ull, 40, 196},
        {16, 0x243524dca498ff29ull, 63, 198},  {17, 0x4d07664f08dfe101ull, 121, 19},
        {18, 0x7816817f4b70c7d2ull, 110, 136}, {19, 0x196d0d6b0003b649ull, 184, 60},
        {20, 0xd7edbac9aad15fd3ull, 147, 68},  {21, 0x20e064fbc75359aeull, 234, 33},
        {22, 0xaefb4b9f7f52bf79ull, 218, 235}, {23, 0x7b94f351e3bf5bedull, 23, 235},
        {24, 0x78c29d1ad6190790ull, 140, 204}, {25, 0x662981ddac2064feull, 99, 103},
        {26, 0x4c165d428b137b54ull, 10, 4},    {27, 0x84a6fef2456a2177ull, 128, 182},
        {28, 0x8d3afbc92b7e99e4ull, 236, 180}, {29, 0xa88b8f4be93e35e0ull, 6, 76},
        {30, 0x68a34817b35f5010ull, 84, 250},  {31, 0x059037c77c8a92a6ull, 164, 155},
        {32, 0xb5544eb1e781357full, 209, 85},  {33, 0x0468cfd358e9d6d9ull, 16, 243},
        {34, 0xeb61e9c85d0322d1ull, 7, 253},   {35, 0xb2e35d536371df87ull, 143, 0},
        {36, 0xd94f8081fdc42d03ull, 146, 148}, {37, 0xdf6386318f6a2537ull, 113, 210},
        {38, 0xa962d658d18650c4ull, 237, 47},  {39, 0x69a74c698f8095c1ull, 1, 38},
        {40, 0x2de7b0be48fedc33ull, 246, 0},   {41, 0xe28f6047f361f5bdull, 223, 46},
        {42, 0xa4f9c38e81e9c8e7ull, 0, 37},    {43, 0x219e13890d24e75aull, 31, 220},
        {44, 0xa2696b9bb50d7424ull, 135, 25},  {45, 0x06696bf5820e83f3ull, 3, 138},
        {46, 0x2523421daa300e11ull, 188, 58},  {47, 0x245f64007f14d5e6ull, 232, 172},
        {48, 0x12c4ba1cbb208608ull, 29, 107},  {49, 0x6774446c22700aaaull, 239, 217},
        {50, 0x77fba4c509639643ull, 9, 62},    {51, 0xb8c469a912a904a2ull, 16, 94},
        {52, 0x8afe7b12f781e92full, 128, 246}, {53, 0x19bd7c3abfc48a36ull, 214, 201},
        {54, 0x4c99f9242de9bfa6ull, 112, 31},  {55, 0x6ec1e78855644dc7ull, 197, 6},
        {56, 0xf550591a27683935ull, 69, 3},    {57, 0x711d5ed784e061bcull, 73, 27},
        {58, 0xfd7184d1747898fbull, 179, 211}, {59, 0x17e6e1e3424510adull, 68, 69},
        {60, 0x6ccf4c6029191461ull, 58, 44},   {61, 0x039a1696047a0d7bull, 70, 50},
        {62, 0xc3d889695b026e61ull, 60, 31},   {63, 0xcc18f687c001e730ull, 139, 134},
        {64, 0xccf145913e33ef4dull, 249, 205}, {65, 0x89493c400cdf29b9ull, 204, 55},
        {66, 0x18e9bca7051a67ecull, 113, 222}, {67, 0x6c8ce019f65feb78ull, 68, 222},
        {68, 0x10ac9be17720c772ull, 141, 221},
    };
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
