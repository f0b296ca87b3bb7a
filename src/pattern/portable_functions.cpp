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

// pi / 2 in three parts: the first two of 33 bits, so that their products with a quadrant
// number below 2^20 are exact, and the rest to double precision. 2 / pi to double precision.
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// The argument as r + n * pi / 2 with r within about pi / 4 of zero, and n mod 4. The first
// subtraction is exact (the two are within a factor of two of each other), so r carries
// about the error of one rounding.
struct Reduced {
    double r;
    int quadrant;
};

Reduced Reduce(double a) {
    const int n = static_cast<int>(a * kTwoOverPi + (a < 0 ? -0.5 : 0.5));
    const double k = n;
    const double r = ((a - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    return Reduced{r, n & 3};
}

// The Taylor coefficients (-1)^k / (2k + 1)! and (-1)^k / (2k)!, rounded to double. Over
// |r| <= pi / 4 the first term left out is below 10^-17 of the result.
constexpr std::array<double, 9> kSineCoefficients = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
    0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
    -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,  -0x1.2f49b46814157p-57,
};
constexpr std::array<double, 9> kCosineCoefficients = {
    -0x1.0000000000000p-1,  0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10,
    0x1.a01a01a01a01ap-16,  -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,
    -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53,
};

// Horner's scheme in r^2, from the highest coefficient down.
double SeriesInSquare(const std::array<double, 9>& coefficients, double r2) {
    double p = coefficients.back();
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) p = p * r2 + coefficients[i];
    return p;
}

double SineNearZero(double r) {
    const double r2 = r * r;
    return r + (r * r2) * SeriesInSquare(kSineCoefficients, r2);
}

double CosineNearZero(double r) {
    const double r2 = r * r;
    return 1.0 + r2 * SeriesInSquare(kCosineCoefficients, r2);
}

}  // namespace

double PortableSin(double a) {
    const Reduced reduced = Reduce(a);
    switch (reduced.quadrant) {
        case 0:
            return SineNearZero(reduced.r);
        case 1:
            return CosineNearZero(reduced.r);
        case 2:
            return -SineNearZero(reduced.r);
        default:
            return -CosineNearZero(reduced.r);
    }
}

double PortableCos(double a) {
    const Reduced reduced = Reduce(a);
    switch (reduced.quadrant) {
        case 0:
            return CosineNearZero(reduced.r);
        case 1:
            return -SineNearZero(reduced.r);
        case 2:
            return -CosineNearZero(reduced.r);
        default:
            return SineNearZero(reduced.r);
    }
}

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
