#include "pattern/portable_functions.h"

#include <array>
#include <bit>
#include <cstring>

namespace cs {

namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kFractionBits = 52;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

// A double as significand * 2^exponent, the significand shifted up to bit 63 (0 for zero).
struct Parts {
    std::uint64_t significand = 0;
    int exponent = 0;
    bool negative = false;
};

Parts Decompose(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> kFractionBits) & 0x7ff);
    const std::uint64_t fraction = bits & kFractionMask;
    if (biased == 0) {  // zero or subnormal: fraction * 2^-1074
        if (fraction == 0) return Parts{0, 0, negative};
        const int shift = std::countl_zero(fraction);
        return Parts{fraction << shift, -1074 - shift, negative};
    }
    const std::uint64_t significand = fraction | (std::uint64_t{1} << kFractionBits);
    return Parts{significand << 11, biased - kDoubleBias - kFractionBits - 11, negative};
}

// The long division of two 64-bit significands, rounded to 64 bits to nearest, a tie to
// even. The quotient of (a << 64) / b has 64 or 65 bits, since both lie in [2^63, 2^64).
ExtendedValue Divide(const Parts& a, const Parts& b) {
    if (a.significand == 0) return ExtendedValue{0, 0, a.negative != b.negative};
    const Wide numerator = static_cast<Wide>(a.significand) << 64;
    Wide quotient = numerator / b.significand;
    const Wide remainder = numerator % b.significand;
    int exponent = a.exponent - b.exponent - 64;
    if (quotient >> 64) {
        // 65 bits: the lowest is the rounding bit, the remainder the bits below it.
        const bool half = (quotient & 1) != 0;
        quotient >>= 1;
        ++exponent;
        if (half && (remainder != 0 || (quotient & 1) != 0)) ++quotient;
    } else {
        // 64 bits: the remainder against half the divisor decides.
        const Wide twice = remainder << 1;
        if (twice > b.significand || (twice == b.significand && (quotient & 1) != 0)) ++quotient;
    }
    if (quotient >> 64) {  // rounded up to 2^64
        quotient >>= 1;
        ++exponent;
    }
    return ExtendedValue{static_cast<std::uint64_t>(quotient), exponent, a.negative != b.negative};
}

// 2^power as a double, for powers in the range of normal doubles.
double PowerOfTwo(int power) {
    const std::uint64_t bits = static_cast<std::uint64_t>(power + kDoubleBias) << kFractionBits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

double ExtendedValue::TowardZero() const {
    if (significand == 0) return negative ? -0.0 : 0.0;
    // The top 53 bits, the rest cut off: a double of at most the value's magnitude.
    const double top = static_cast<double>(significand >> 11);
    const double magnitude = top * PowerOfTwo(exponent + 11);
    return negative ? -magnitude : magnitude;
}

ExtendedValue ExtendedQuotient(double a, double b) {
    return Divide(Decompose(a), Decompose(b));
}

ExtendedValue ExtendedQuotient(double a, const ExtendedValue& b) {
    return Divide(Decompose(a), Parts{b.significand, b.exponent, b.negative});
}

std::uint8_t WholePartOfProduct(double r, std::uint8_t level) {
    const Parts parts = Decompose(r);
    // r < 1 puts the exponent at -64 or below: the product's whole part is its bits from
    // -exponent up, and nothing when the product lies wholly below them.
    const int shift = -parts.exponent;
    if (parts.significand == 0 || shift >= 128) return 0;
    const Wide product = static_cast<Wide>(parts.significand) * level;
    return static_cast<std::uint8_t>(product >> shift);
}

}  // namespace cs
