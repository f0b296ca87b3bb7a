// The 6-byte real of the pattern code and the exact conversions between it and the 80-bit
// extended format in which all pattern arithmetic is done, and between it and the double of
// the portable arithmetic (arithmetic.h).
//
// A 6-byte real is a sign, an exponent byte with bias 129 (0 means the value is zero) and a
// 40-bit significand whose leading one is implied in storage. Every real that crosses a
// function boundary in the pattern code is rounded to it, and the pictures depend on the last
// bit of that rounding, so the conversion here works on the bits of the extended value with
// integer arithmetic: it is exact by construction and needs no change of the FPU's rounding
// mode.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "pattern/arithmetic.h"

namespace cs {

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the pattern arithmetic needs the 80-bit extended format as long double");

// The extended format as it lies in memory: the 64-bit significand with its leading bit
// stored, then the sign bit and the 15-bit exponent biased by 16383.
struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t sign_and_exponent = 0;
};

inline constexpr int kExtendedBias = 16383;

inline ExtendedBits BitsOf(long double value) {
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.sign_and_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof bits.sign_and_exponent);
    return bits;
}

inline long double FromBits(const ExtendedBits& bits) {
    long double value = 0.0L;
    std::memcpy(&value, &bits.significand, sizeof bits.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &bits.sign_and_exponent,
                sizeof bits.sign_and_exponent);
    return value;
}
#endif

struct SixByteReal {
    // Value = significand * 2^(exponent - 129 - 39), negated if `negative`. The significand
    // holds 40 bits with the leading one at bit 39, or 0 when the exponent is 0.
    std::uint64_t significand = 0;
    std::uint8_t exponent = 0;
    bool negative = false;

    static constexpr int kBias = 129;
    static constexpr int kSignificandBits = 40;

    // Exact: 40 significant bits and exponents 2^-128 to 2^126 all fit a double.
    double WidenToDouble() const {
        if (exponent == 0) return 0.0;
        const std::uint64_t bits =
            (negative ? std::uint64_t{1} << 63 : 0) |
            (static_cast<std::uint64_t>(exponent - kBias + kDoubleBias) << kDoubleFractionBits) |
            ((significand << (kDoubleFractionBits + 1 - kSignificandBits)) & kDoubleFractionMask);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static constexpr int kDoubleBias = 1023;
    static constexpr int kDoubleFractionBits = 52;
    static constexpr std::uint64_t kDoubleFractionMask =
        (std::uint64_t{1} << kDoubleFractionBits) - 1;

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    // Exact: 40 significant bits and exponents 2^-128 to 2^126 all fit the extended format.
    long double Widen() const {
        if (exponent == 0) return 0.0L;
        ExtendedBits bits;
        bits.significand = significand << (64 - kSignificandBits);
        bits.sign_and_exponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                            (exponent - kBias + kExtendedBias));
        return FromBits(bits);
    }
#endif
};

// The portable arithmetic's rounding: a double rounded to 40 significant bits, to nearest, a
// tie going away from zero, read off its bits; below 2^-128 (doubles that small, subnormals
// among them, are all below it) the result is zero.
inline SixByteReal RoundToSixByteReal(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int power = static_cast<int>((bits >> SixByteReal::kDoubleFractionBits) & 0x7ff) -
                      SixByteReal::kDoubleBias;
    if (power < -(SixByteReal::kBias - 1)) return SixByteReal{};

    constexpr int kDropped = SixByteReal::kDoubleFractionBits + 1 - SixByteReal::kSignificandBits;
    const std::uint64_t full = (bits & SixByteReal::kDoubleFractionMask) |
                               (std::uint64_t{1} << SixByteReal::kDoubleFractionBits);
    // Half up on the magnitude, the sign apart: a tie goes away from zero.
    std::uint64_t significand = (full >> kDropped) + ((full >> (kDropped - 1)) & 1);
    int exponent = power + SixByteReal::kBias;
    if (significand >> SixByteReal::kSignificandBits) {  // rounded up to the next power of two
        significand >>= 1;
        ++exponent;
    }
    return SixByteReal{significand, static_cast<std::uint8_t>(exponent), (bits >> 63) != 0};
}

// R(v) in the portable arithmetic.
inline double RoundedToSixByteReal(double value) {
    return RoundToSixByteReal(value).WidenToDouble();
}

// T(v) in the portable arithmetic: truncated towards zero; outside the 32-bit range (never
// reached by the formulas) INT32_MIN, as the extended arithmetic's conversion gives.
inline std::int32_t TruncateToInt32(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT

// The value truncated towards zero to a 64-bit integer, by the x87's truncating store
// (FISTTP, part of SSE3 and so of every x86-64 processor since 2005). The plain C++
// conversion compiles, without SSE3 enabled, to two switches of the x87 rounding mode around
// a rounding store, and each switch stalls the floating-point pipeline for longer than a whole
// table lookup takes. Outside the 64-bit range the result is INT64_MIN.
[[gnu::always_inline]] inline std::int64_t TruncateToInt64(long double value) {
    std::int64_t whole;
    asm("fisttpll %0" : "=m"(whole) : "t"(value) : "st");
    return whole;
}

namespace six_byte_detail {

// The rounding done on the stored bits of the value: exact for every magnitude, but slow on
// the x87, where reading back the bytes of an 80-bit store stalls the pipeline.
[[gnu::noinline, gnu::cold]] inline SixByteReal RoundFromBits(long double value) {
    const ExtendedBits bits = BitsOf(value);
    const int power = (bits.sign_and_exponent & 0x7fff) - kExtendedBias;
    if (power < -(SixByteReal::kBias - 1)) return SixByteReal{};  // zero, x87 denormals too

    constexpr int kDropped = 64 - SixByteReal::kSignificandBits;
    // Adding the highest dropped bit rounds the magnitude half up, which is a tie away from
    // zero; the sign is kept apart, so this holds for negative values as well.
    std::uint64_t significand =
        (bits.significand >> kDropped) + ((bits.significand >> (kDropped - 1)) & 1);
    int exponent = power + SixByteReal::kBias;
    if (significand >> SixByteReal::kSignificandBits) {  // rounded up to the next power of two
        significand >>= 1;
        ++exponent;
    }
    return SixByteReal{significand, static_cast<std::uint8_t>(exponent),
                       (bits.sign_and_exponent & 0x8000) != 0};
}

}  // namespace six_byte_detail

// Rounds to 40 significant bits, to nearest, a tie going away from zero; a magnitude below
// 2^-128 (the smallest the exponent byte can express) becomes zero. Magnitudes from 2^127 up
// cannot be held; the pattern code never comes near them.
//
// Nearly every value that the formulas round lies between 2^-10 and 2^22. For those the
// magnitude is scaled by a power of two (exact) into a 64-bit fixed-point number whose whole
// part keeps every bit down to the one below the 40th (the x87's truncating conversion drops
// only bits further down). Rounding half up at that bit is a tie away from zero. The rest
// go through the stored bits.
[[gnu::always_inline]] inline SixByteReal RoundToSixByteReal(long double value) {
    const long double magnitude = std::fabs(value);
    if (magnitude >= 0x1p-10L && magnitude < 0x1p22L) {
        // 2^50 keeps 50 bits after the point for magnitudes below 2^12, 2^40 keeps 40 above;
        // either way the leading bit lands at 40 or higher and below 62.
        const bool small = magnitude < 0x1p12L;
        const int fraction_bits = small ? 50 : 40;
        const long double scaled = magnitude * (small ? 0x1p50L : 0x1p40L);
        const auto fixed = static_cast<std::uint64_t>(TruncateToInt64(scaled));
        const int top = 63 - std::countl_zero(fixed);
        constexpr int kKept = SixByteReal::kSignificandBits;
        std::uint64_t significand =
            (fixed + (std::uint64_t{1} << (top - kKept))) >> (top - kKept + 1);
        int power = top - fraction_bits;
        if (significand >> kKept) {  // rounded up to the next power of two
            significand >>= 1;
            ++power;
        }
        return SixByteReal{significand, static_cast<std::uint8_t>(power + SixByteReal::kBias),
                           value < 0};
    }
    return six_byte_detail::RoundFromBits(value);
}

// R(v) of the formulas: v rounded to the 6-byte real in the middle of an expression.
[[gnu::always_inline]] inline long double RoundedToSixByteReal(long double value) {
    return RoundToSixByteReal(value).Widen();
}

// The value truncated towards zero to a 32-bit signed integer; outside the 32-bit range (never
// reached by the formulas) INT32_MIN, as the x87's own 32-bit conversion gives.
[[gnu::always_inline]] inline std::int32_t TruncateToInt32(long double value) {
    const std::int64_t whole = TruncateToInt64(value);
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}
#endif

}  // namespace cs
