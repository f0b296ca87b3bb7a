/*
 * Checks the rounding of long double values to a real with a 40-bit significand and a one-byte
 * exponent, and the truncation to int32. Tables of chosen inputs, many built from exact powers of
 * two, probe ties, carries and the ends of the range; seeded random loops then compare the results
 * with reference::RoundToSixByte and with the language's own conversion. The inputs need a long
 * double with a 64-bit significand: next to 1, an offset of 2^-63 would vanish in a shorter
 * format. The tests share no state and can run in any order.
 */
#include "pattern/six_byte_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "pattern/reference_arithmetic.h"

namespace cs {
namespace {

using Real = long double;

// Exact for the powers used here, so sums of a few of them give expected values free of decimal
// rounding.
Real Pow2(int n) {
    return ldexpl(1.0L, n);
}

struct RoundingCase {
    const char* what;
    Real value;
    Real rounded;
};

// 1 has a 40-bit unit in the last place of 2^-39; half of it is 2^-40.
TEST(SixByteReal, RoundsToNearestWithTiesAwayFromZero) {
    const RoundingCase cases[] = {
        {"exactly representable", 1 + Pow2(-39), 1 + Pow2(-39)},
        {"tie between an even and an odd last bit goes up", 1 + Pow2(-40), 1 + Pow2(-39)},
        {"tie between an odd and an even last bit goes up", 1 + 3 * Pow2(-40), 1 + 2 * Pow2(-39)},
        {"tie above an even last bit goes up, not to even", 1 + 5 * Pow2(-40), 1 + 3 * Pow2(-39)},
        {"just below a tie goes down", 1 + Pow2(-40) - Pow2(-63), 1},
        {"just above a tie goes up", 1 + Pow2(-40) + Pow2(-63), 1 + Pow2(-39)},
        {"negative tie goes away from zero", -(1 + Pow2(-40)), -(1 + Pow2(-39))},
        {"negative below a tie goes towards zero", -(1 + Pow2(-41)), -1},
        {"rounding up carries into the exponent", 2 - Pow2(-41), 2},
        {"largest significand below the carry stays", 2 - Pow2(-39), 2 - Pow2(-39)},
        {"large values round the same way", Pow2(100) * (1 + Pow2(-40)),
         Pow2(100) * (1 + Pow2(-39))},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ treats -0 and 0 as equal, so the sign of a zero result is not checked.
        EXPECT_EQ(RoundedToSixByteReal(c.value), c.rounded) << c.what;
    }
}

TEST(SixByteReal, BelowTwoToTheMinus128BecomesZero) {
    const RoundingCase cases[] = {
        {"zero", 0, 0},
        {"smallest value held", Pow2(-128), Pow2(-128)},
        {"smallest negative value held", -Pow2(-128), -Pow2(-128)},
        {"just below the smallest, though it would round up to it", Pow2(-128) - Pow2(-192), 0},
        {"half the smallest", Pow2(-129), 0},
        {"far below", Pow2(-1000), 0},
        {"negative below", -Pow2(-129), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundedToSixByteReal(c.value), c.rounded) << c.what;
    }
    // The exponent byte is the power of two plus 129, so 2^-128 gets 1, the lowest for a nonzero
    // value; 0 marks zero.
    EXPECT_EQ(RoundToSixByteReal(Pow2(-128)).exponent, 1);
    EXPECT_EQ(RoundToSixByteReal(Pow2(-129)).exponent, 0);
}

TEST(SixByteReal, ExponentByteHasBias129AndSignificandFortyBits) {
    const SixByteReal one = RoundToSixByteReal(1.0L);
    EXPECT_EQ(one.exponent, 129);
    // The leading 1 is stored, at bit 39, not implied.
    EXPECT_EQ(one.significand, std::uint64_t{1} << 39);
    EXPECT_FALSE(one.negative);
    // 3 is 1.5 * 2^1: exponent 129 + 1, significand 1.5 * 2^39 = 3 * 2^38.
    const SixByteReal minus_three = RoundToSixByteReal(-3.0L);
    EXPECT_EQ(minus_three.exponent, 130);
    EXPECT_EQ(minus_three.significand, std::uint64_t{3} << 38);
    EXPECT_TRUE(minus_three.negative);
    EXPECT_EQ(RoundToSixByteReal(Pow2(126)).exponent, 255);
}

// A float has 24 significant bits, fewer than 40, and the smallest one here, 2^-126, is above the
// 2^-128 limit, so nothing is lost.
TEST(SixByteReal, FloatsWidenExactly) {
    const float values[] = {0.0f,        1.0f,   -0.000407f, 0.99999994f,
                            0.70710677f, 1e-30f, -1.0f,      std::numeric_limits<float>::min()};
    for (const float f : values) {
        EXPECT_EQ(RoundedToSixByteReal(f), static_cast<Real>(f)) << f;
    }
}

// The bit-level rounding against the frexpl/ldexpl one, over values of every magnitude that
// the formulas produce and beyond, with all 64 significand bits random.
TEST(SixByteReal, AgreesWithAPlainRoundingOverRandomValues) {
    std::mt19937_64 generator(2024);
    for (int i = 0; i < 200000; ++i) {
        // The forced top bit puts the integer in [2^63, 2^64), so after scaling the magnitude lies
        // in [2^power, 2^(power + 1)).
        const std::uint64_t bits = generator() | (std::uint64_t{1} << 63);
        // Gives -130 to 69; the two lowest powers fall below 2^-128 and exercise the flush to
        // zero. The cast comes before the subtraction, which would wrap in unsigned arithmetic.
        const int power = static_cast<int>(generator() % 200) - 130;
        Real v = ldexpl(static_cast<Real>(bits), power - 63);
        if (generator() & 1) v = -v;
        ASSERT_EQ(RoundedToSixByteReal(v), reference::RoundToSixByte(v)) << v;
    }
}

TEST(TruncateToInt32, TruncatesTowardsZero) {
    struct Case {
        Real value;
        std::int32_t whole;
    };
    // The values next to 2^31 must be cut, not rounded: rounding up would leave the int32 range.
    const Case cases[] = {
        {0, 0},
        {0.999999L, 0},
        {-0.999999L, 0},
        {1, 1},
        {-1.5L, -1},
        {8480, 8480},
        {-520.75L, -520},
        {137.78L, 137},
        {2147483647.99L, 2147483647},
        {-2147483647.99L, -2147483647},
        {Pow2(-200), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.whole) << c.value;
}

TEST(TruncateToInt32, AgreesWithTheConversionOverRandomValues) {
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> wide(-2.1e9, 2.1e9);
    std::uniform_real_distribution<double> narrow(-600, 600);
    for (int i = 0; i < 100000; ++i) {
        // Dividing by 3 in long double fills low bits that a double lacks, and keeps the values
        // within 7e8, where the plain conversion is defined.
        const Real v = static_cast<Real>(i % 2 ? wide(generator) : narrow(generator)) / 3;
        ASSERT_EQ(TruncateToInt32(v), static_cast<std::int32_t>(v)) << v;
    }
}

}  // namespace
}  // namespace cs
