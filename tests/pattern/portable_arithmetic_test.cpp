// The portable arithmetic against the extended format that defines the pictures, over
// everything the pattern code makes them of: every entry of both tables and every pixel of
// every field (the static is compared in tests/mirror). The fields and tables are fixed, so
// comparing all of them is a proof that the portable arithmetic draws the same pictures; the
// pieces it is built from are checked on their own as well, so that a failure says where it
// comes from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/settings.h"
#include "pattern/arithmetic.h"
#include "pattern/pattern_formulas.h"
#include "pattern/pattern_terms.h"
#include "pattern/portable_functions.h"
#include "pattern/six_byte_real.h"
#include "pattern/trig_tables.h"

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT

namespace cs {
namespace {

// The entries, compared as bits (equal floats of different bits, +0 and -0, are a
// difference too), with the first few differences named.
int DifferingEntries(const TrigTableEntries& extended, const TrigTableEntries& portable,
                     const char* what) {
    int differences = 0;
    for (int i = 0; i < kTrigTableSize; ++i) {
        differences += std::memcmp(&extended.sin[i], &portable.sin[i], sizeof(float)) != 0;
        differences += std::memcmp(&extended.cos[i], &portable.cos[i], sizeof(float)) != 0;
        if (differences && differences < 4) {
            ADD_FAILURE() << what << ", entry " << i << ": sin " << extended.sin[i] << " / "
                          << portable.sin[i] << ", cos " << extended.cos[i] << " / "
                          << portable.cos[i];
        }
    }
    return differences;
}

// The program's tables, which the compiler built in the portable arithmetic, and the same
// arithmetic evaluated while the program runs (the divisor read from a volatile, so that the
// compiler cannot fold the loop), against the extended format's entries.
TEST(PortableArithmetic, BuildsBothTablesEntryForEntry) {
    const TrigTableEntries extended = ComputeTrigTables(Arithmetic::Extended);
    const TrigTableEntries compiled = ComputeTrigTables(Arithmetic::Portable);
    EXPECT_EQ(compiled.sin, SinTable);
    EXPECT_EQ(compiled.cos, CosTable);
    EXPECT_EQ(DifferingEntries(extended, compiled, "compiled"), 0)
        << "of " << 2 * kTrigTableSize << " entries";

    TrigTableEntries run_time;
    volatile float thousand = 1000.0f;
    for (int i = 0; i < kTrigTableSize; ++i) {
        const float a = static_cast<float>(i) / thousand;
        run_time.sin[i] = static_cast<float>(PortableSin(a));
        run_time.cos[i] = static_cast<float>(PortableCos(a));
    }
    EXPECT_EQ(DifferingEntries(extended, run_time, "at run time"), 0)
        << "of " << 2 * kTrigTableSize << " entries";
}

// Counts the pixels of one pattern's field in which the two arithmetics differ.
int DifferingPixels(std::uint8_t pattern) {
    std::array<std::uint8_t, kScreenHeight> extended;
    std::array<std::uint8_t, kScreenHeight> portable;
    int differences = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
        PatternColumn(Arithmetic::Extended, pattern, x, extended);
        PatternColumn(Arithmetic::Portable, pattern, x, portable);
        for (int y = 0; y < kScreenHeight; ++y) differences += extended[y] != portable[y];
    }
    return differences;
}

TEST(PortableArithmetic, DrawsEveryPixelOfEveryFieldAsTheExtendedFormat) {
    long compared = 0;
    long differences = 0;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        const int d = DifferingPixels(static_cast<std::uint8_t>(pattern));
        EXPECT_EQ(d, 0) << "pattern " << pattern;
        differences += d;
        compared += kScreenWidth * kScreenHeight;
    }
    EXPECT_EQ(compared, 69L * 64'000);
    EXPECT_EQ(differences, 0);
}

// The pixel-by-pixel path too, over a sample of each field (the columns are proven whole).
TEST(PortableArithmetic, SinglePixelsAgreeWithTheExtendedFormat) {
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        for (int x = 0; x < kScreenWidth; x += 7) {
            for (int y = 0; y < kScreenHeight; y += 5) {
                const auto p = static_cast<std::uint8_t>(pattern);
                const auto px = static_cast<std::int16_t>(x);
                const auto py = static_cast<std::int16_t>(y);
                ASSERT_EQ(PatternColourOf(Arithmetic::Portable, p, px, py),
                          PatternColourOf(Arithmetic::Extended, p, px, py))
                    << "pattern " << pattern << " at (" << x << ", " << y << ")";
            }
        }
    }
}

// What the emulated quotient is for: pattern 0 in plain doubles, both quotients rounded to
// 53 bits, does not draw the field of the extended format. (So the comparison above can see
// a difference of the kind it rules out.)
TEST(PortableArithmetic, PlainDoubleQuotientsWouldChangePatternZero) {
    int differences = 0;
    for (int x = 0; x < kScreenWidth; ++x) {
        for (int y = 0; y < kScreenHeight; ++y) {
            const double dx = x;
            const double dy = y;
            const double e = (formula::W((dx + 500) * (dy + 2000)) / 2) / ((dy + 200) / (dx + 200));
            differences += static_cast<std::uint8_t>(TruncateToInt32(e)) !=
                           PatternColourOf(Arithmetic::Extended, 0, static_cast<std::int16_t>(x),
                                           static_cast<std::int16_t>(y));
        }
    }
    EXPECT_GT(differences, 0);
}

ExtendedValue ValueOf(long double v) {
    const ExtendedBits bits = BitsOf(v);
    return ExtendedValue{bits.significand, (bits.sign_and_exponent & 0x7fff) - kExtendedBias - 63,
                         (bits.sign_and_exponent & 0x8000) != 0};
}

bool SameValue(const ExtendedValue& a, const ExtendedValue& b) {
    if (a.significand == 0 || b.significand == 0)  // zero: any exponent
        return a.significand == b.significand && a.negative == b.negative;
    return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
}

void ExpectSameValue(const ExtendedValue& actual, long double expected) {
    const ExtendedValue e = ValueOf(expected);
    if (e.significand == 0) {
        EXPECT_TRUE(SameValue(actual, e));
        return;
    }
    EXPECT_EQ(actual.significand, e.significand) << static_cast<double>(expected);
    EXPECT_EQ(actual.exponent, e.exponent) << static_cast<double>(expected);
    EXPECT_EQ(actual.negative, e.negative) << static_cast<double>(expected);
}

TEST(ExtendedQuotient, RoundsAsTheExtendedDivision) {
    // Both of pattern 0's quotients at every pixel.
    for (int x = 0; x < kScreenWidth; ++x) {
        for (int y = 0; y < kScreenHeight; ++y) {
            const long double inner = static_cast<long double>(y + 200) / (x + 200);
            const ExtendedValue q = ExtendedQuotient(y + 200.0, x + 200.0);
            ASSERT_TRUE(SameValue(q, ValueOf(inner))) << "(" << x << ", " << y << ")";
            const auto wrapped =
                static_cast<std::int16_t>(static_cast<std::int32_t>((x + 500) * (y + 2000)));
            const double half = wrapped / 2.0;
            const long double outer = static_cast<long double>(half) / inner;
            const ExtendedValue o = ExtendedQuotient(half, q);
            ASSERT_TRUE(SameValue(o, ValueOf(outer))) << "(" << x << ", " << y << ")";
            // Towards zero keeps the whole part that the truncation reads.
            ASSERT_EQ(TruncateToInt32(o.TowardZero()), TruncateToInt32(outer));
        }
    }
    // Doubles of every size and sign, ties and carries into the next power of two included.
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> power(-60, 60);
    for (int i = 0; i < 100'000; ++i) {
        const double a = std::ldexp(mantissa(generator), power(generator)) * (i % 3 ? 1 : -1);
        const double b = std::ldexp(mantissa(generator), power(generator)) * (i % 5 ? 1 : -1);
        ExpectSameValue(ExtendedQuotient(a, b), static_cast<long double>(a) / b);
        const long double wide_b = static_cast<long double>(b) / 3;
        ExpectSameValue(ExtendedQuotient(a, ValueOf(wide_b)), a / wide_b);
        if (HasFailure()) return;
    }
    ExpectSameValue(ExtendedQuotient(1.0, 1.0), 1.0L);
    ExpectSameValue(ExtendedQuotient(-6.0, 4.0), -1.5L);
    ExpectSameValue(ExtendedQuotient(std::nextafter(2.0, 0.0), std::nextafter(1.0, 2.0)),
                    static_cast<long double>(std::nextafter(2.0, 0.0)) / std::nextafter(1.0, 2.0));
    EXPECT_EQ(ExtendedQuotient(0.0, 3.0).significand, 0u);
}

TEST(ExtendedQuotient, TowardZeroCutsTheBitsBelowADouble) {
    // 1 + 2^-60 is an extended value; towards zero it is 1, nearest would be 1 as well, but
    // 2 - 2^-60 goes down to the double below 2, where nearest goes up to 2.
    EXPECT_EQ(ValueOf(1.0L + 0x1p-60L).TowardZero(), 1.0);
    EXPECT_EQ(ValueOf(2.0L - 0x1p-60L).TowardZero(), std::nextafter(2.0, 0.0));
    EXPECT_EQ(ValueOf(-(8480.0L - 0x1p-50L)).TowardZero(), -std::nextafter(8480.0, 0.0));
}

// The software sine and cosine stay within two units in the last place of the library's
// extended ones over the arguments the pattern code passes and well beyond.
TEST(PortableSine, IsCloseToTheExtendedSineAndCosine) {
    for (int i = -300'000; i <= 300'000; ++i) {
        const double a = i / 1000.0 + i * 1e-9;
        const long double s = sinl(a);
        const long double c = cosl(a);
        ASSERT_LE(std::fabs(PortableSin(a) - s), 0x1p-51 * std::max(std::fabs(s), 0.25L)) << a;
        ASSERT_LE(std::fabs(PortableCos(a) - c), 0x1p-51 * std::max(std::fabs(c), 0.25L)) << a;
    }
    EXPECT_EQ(PortableSin(0.0), 0.0);
    EXPECT_EQ(PortableCos(0.0), 1.0);
    EXPECT_EQ(PortableSin(-0.5), -PortableSin(0.5));
    EXPECT_EQ(PortableCos(-0.5), PortableCos(0.5));
}

TEST(PortableSixByteReal, RoundsDoublesAsTheExtendedRounding) {
    std::mt19937_64 generator(3);
    for (int i = 0; i < 200'000; ++i) {
        // Random bits across the exponents the formulas use and beyond, down to zero.
        const std::uint64_t bits = (generator() & 0x800fffffffffffffull) |
                                   (static_cast<std::uint64_t>(1023 - 140 + i % 280) << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        const SixByteReal portable = RoundToSixByteReal(d);
        const SixByteReal extended = RoundToSixByteReal(static_cast<long double>(d));
        ASSERT_EQ(portable.significand, extended.significand) << d;
        ASSERT_EQ(portable.exponent, extended.exponent) << d;
        ASSERT_EQ(portable.negative, extended.negative) << d;
        ASSERT_EQ(portable.WidenToDouble(), static_cast<double>(extended.Widen())) << d;
        ASSERT_EQ(RoundedToSixByteReal(d),
                  static_cast<double>(RoundedToSixByteReal(static_cast<long double>(d))));
    }
    // Ties: 1 + 2^-40 lies halfway between two 6-byte reals and goes away from zero.
    EXPECT_EQ(RoundedToSixByteReal(1.0 + 0x1p-40), 1.0 + 0x1p-39);
    EXPECT_EQ(RoundedToSixByteReal(-(1.0 + 0x1p-40)), -(1.0 + 0x1p-39));
    EXPECT_EQ(RoundedToSixByteReal(0x1p-129), 0.0);
    EXPECT_EQ(RoundedToSixByteReal(0x1p-128), 0x1p-128);
    EXPECT_EQ(RoundedToSixByteReal(0.0), 0.0);
}

TEST(PortableSixByteReal, TruncatesAsTheExtendedConversion) {
    const double cases[] = {0.0,          -0.0,          0.99,         -0.99,
                            8480.999,     -8480.999,     2147483647.5, -2147483648.5,
                            2147483648.0, -2147483649.0, 1e300,        -1e300};
    for (const double v : cases)
        EXPECT_EQ(TruncateToInt32(v), TruncateToInt32(static_cast<long double>(v))) << v;
}

}  // namespace
}  // namespace cs

#endif
