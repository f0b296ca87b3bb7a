// The pieces of the portable arithmetic (arithmetic.h) that a plain double operation does not
// give: sine and cosine of its own, and the extended format's rounding of a quotient.
//
// Everything here is built from the operations that IEEE 754 defines to the last bit (+, -,
// *, / and the scaling by powers of two) and from integer arithmetic, and never from the
// platform's mathematical library, so it gives the same bits on every platform: glibc, musl
// in WebAssembly, mingw on Windows.
#pragma once

#include <cstdint>

namespace cs {

// Sine and cosine in double precision, for arguments of magnitude below 100,000 (the pattern
// code passes at most about 250). Good to about one unit in the last place; what matters is
// that the tables and the fields they make are the extended format's, which the tests prove.
double PortableSin(double a);
double PortableCos(double a);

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
