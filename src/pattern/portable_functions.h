// The pieces of the portable arithmetic (arithmetic.h) that a plain double operation does not
// give: sine and cosine of its own, and the extended format's rounding of a quotient.
//
// Everything here is built from the operations that IEEE 754 defines to the last bit (+, -,
// *, / and the scaling by powers of two) and from integer arithmetic, and never from the
// platform's mathematical library, so it gives the same bits on every platform: glibc, musl
// in WebAssembly, mingw on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cs {

namespace sine_detail {

// pi / 2 in three parts: the first two of 33 bits, so that their products with a quadrant
// number below 2^20 are exact, and the rest to double precision. 2 / pi to double precision.
inline constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
inline constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
inline constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// The argument as r + n * pi / 2 with r within about pi / 4 of zero, and n mod 4. The first
// subtraction is exact (the two are within a factor of two of each other), so r carries
// about the error of one rounding.
struct Reduced {
    double r;
    int quadrant;
};

constexpr Reduced Reduce(double a) {
    const int n = static_cast<int>(a * kTwoOverPi + (a < 0 ? -0.5 : 0.5));
    const double k = n;
    const double r = ((a - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    return Reduced{r, n & 3};
}

// The Taylor coefficients (-1)^k / (2k + 1)! and (-1)^k / (2k)!, rounded to double. Over
// |r| <= pi / 4 the first term left out is below 10^-17 of the result.
inline constexpr std::array<double, 9> kSineCoefficients = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
    0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
    -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,  -0x1.2f49b46814157p-57,
};
inline constexpr std::array<double, 9> kCosineCoefficients = {
    -0x1.0000000000000p-1,  0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10,
    0x1.a01a01a01a01ap-16,  -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,
    -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53,
};

// Horner's scheme in r^2, from the highest coefficient down.
constexpr double SeriesInSquare(const std::array<double, 9>& coefficients, double r2) {
    double p = coefficients.back();
    for (std::size_t i = coefficients.size() - 1; i-- > 0;) p = p * r2 + coefficients[i];
    return p;
}

constexpr double SineNearZero(double r) {
    const double r2 = r * r;
    return r + (r * r2) * SeriesInSquare(kSineCoefficients, r2);
}

constexpr double CosineNearZero(double r) {
    const double r2 = r * r;
    return 1.0 + r2 * SeriesInSquare(kCosineCoefficients, r2);
}

}  // namespace sine_detail

// Sine and cosine in double precision, for arguments of magnitude below 100,000 (the pattern
// code passes at most about 250). Good to about one unit in the last place; what matters is
// that the tables and the fields they make are the extended format's, which the tests prove.
// Constant expressions, so that the compiler can build the tables (with exactly the
// operations a run would do, each correctly rounded).
constexpr double PortableSin(double a) {
    const sine_detail::Reduced reduced = sine_detail::Reduce(a);
    switch (reduced.quadrant) {
        case 0:
            return sine_detail::SineNearZero(reduced.r);
        case 1:
            return sine_detail::CosineNearZero(reduced.r);
        case 2:
            return -sine_detail::SineNearZero(reduced.r);
        default:
            return -sine_detail::CosineNearZero(reduced.r);
    }
}

constexpr double PortableCos(double a) {
    const sine_detail::Reduced reduced = sine_detail::Reduce(a);
    switch (reduced.quadrant) {
        case 0:
            return sine_detail::CosineNearZero(reduced.r);
        case 1:
            return -sine_detail::SineNearZero(reduced.r);
        case 2:
            return -sine_detail::CosineNearZero(reduced.r);
        default:
            return sine_detail::SineNearZero(reduced.r);
    }
}

// A value as the extended format holds it: a 64-bit significand with its leading bit set
// (or 0 for zero), times 2^exponent.
struct ExtendedValue {
    std::uint64_t significand = 0;
    int exponent = 0;
    bool negative = false;

    // The value rounded towards zero to a double. That keeps its whole part (every whole
    // number below 2^53 is a double), which is all that a truncation to an integer reads.
    double TowardZero() const;
};

// a / b rounded to the extended format's 64-bit significand, to nearest, a tie to even, as
// the extended division rounds it. b must not be zero.
ExtendedValue ExtendedQuotient(double a, double b);
ExtendedValue ExtendedQuotient(double a, const ExtendedValue& b);

// The whole part of r * level for r in [0, 1), exactly: the extended format holds the
// product of a 53-bit and an 8-bit significand without rounding, a double does not.
std::uint8_t WholePartOfProduct(double r, std::uint8_t level);

}  // namespace cs
