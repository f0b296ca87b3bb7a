// The vocabulary of the pattern formulas: the operations S, C, R, W, Quotient, the
// full-precision sin, cos and sqrt, and the shared terms that several formulas use.
//
// The formulas are written once, over `Real`, the number type of the arithmetic that
// computes them (arithmetic.h): long double for the extended format, double for the portable
// arithmetic. Each operation below exists for both, and the overload picks the arithmetic.
// The column x and the row y enter as reals; the whole-number parts of a formula (x + 200,
// 2x + y + 100, 149y - 150, ...) stay below 2^21 over the field, so either format computes
// them exactly, just as integer arithmetic would. Every operation is written in the order of
// its definition, because the order decides the last bits of a value and, near a whole
// number, the colour.
#pragma once

#include <cmath>
#include <cstdint>

#include "pattern/arithmetic.h"
#include "pattern/portable_functions.h"
#include "pattern/six_byte_real.h"
#include "pattern/trig_tables.h"

namespace cs::formula {

// The table lookups; the argument is rounded to the 6-byte real first, as at every function
// boundary of the pattern code. The single-precision entry widens exactly to either format.
template <typename Real>
[[gnu::always_inline]] inline Real S(Real a) {
    return TableSin(RoundToSixByteReal(a));
}
template <typename Real>
[[gnu::always_inline]] inline Real C(Real a) {
    return TableCos(RoundToSixByteReal(a));
}

// The value rounded to the 6-byte real in the middle of a formula.
template <typename Real>
[[gnu::always_inline]] inline Real R(Real v) {
    return RoundedToSixByteReal(v);
}

// A whole-number term computed in signed 16-bit arithmetic: the exact value (a whole number
// well inside 32 bits) reduced modulo 65,536 into -32,768 ... 32,767. The conversion to a
// narrower signed type is modular in C++20, so the wrap is defined behaviour.
template <typename Real>
[[gnu::always_inline]] inline Real W(Real e) {
    return static_cast<std::int16_t>(TruncateToInt32(e));
}

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
// The extended format: the real division, and the full-precision functions of the library
// (its long double overloads), which define the pictures.
[[gnu::always_inline]] inline long double Quotient(long double a, long double b) {
    return a / b;
}
[[gnu::always_inline]] inline long double sin(long double a) {
    return std::sin(a);
}
[[gnu::always_inline]] inline long double cos(long double a) {
    return std::cos(a);
}
[[gnu::always_inline]] inline long double sqrt(long double a) {
    return std::sqrt(a);
}
#endif

// The portable arithmetic. Quotient is pattern 0's pair of divisions, the one place where a
// double's quotient, rounded to 53 bits instead of 64, changes colours (65 pixels): there the
// extended format's rounding is emulated exactly. The inner quotient is kept with all its 64
// bits; the outer one is the formula's value, which is only truncated, so a double rounded
// towards zero carries all of it that matters.
[[gnu::always_inline]] inline ExtendedValue Quotient(double a, double b) {
    return ExtendedQuotient(a, b);
}
[[gnu::always_inline]] inline double Quotient(double a, const ExtendedValue& b) {
    return ExtendedQuotient(a, b).TowardZero();
}
// Sine and cosine of our own, never the platform's; the square root is the IEEE operation,
// correctly rounded by definition and so the same everywhere.
[[gnu::always_inline]] inline double sin(double a) {
    return PortableSin(a);
}
[[gnu::always_inline]] inline double cos(double a) {
    return PortableCos(a);
}
[[gnu::always_inline]] inline double sqrt(double a) {
    return std::sqrt(a);
}

// The shared terms, each computed afresh inside the formula that uses it.
// clang-format off
template <typename Real> [[gnu::always_inline]] inline Real A1(Real x, Real y) { return S((x + 200) / (S(50 * y) - 30) + C((2 * x + y + 100) / 20)); }
template <typename Real> [[gnu::always_inline]] inline Real A2(Real x, Real y) { return S((x + 200) / ((S(50 * y) - 30) * 2) + C((2 * x + y + 100) / 40)); }
template <typename Real> [[gnu::always_inline]] inline Real A3(Real x, Real y) { return S((x / 4 + 150) / (S(12.5 * y) - 30) + C((x / 4 + 200 + y / 8) / 10)); }
template <typename Real> [[gnu::always_inline]] inline Real B(Real x, Real y)  { return S(x / 100) * S(y / 65); }
template <typename Real> [[gnu::always_inline]] inline Real G(Real x, Real y)  { return S(x / 15) * C(y / 15); }
template <typename Real> [[gnu::always_inline]] inline Real V(Real x, Real y)  { return S(x / (y + 50) + C((x + y) / 10)); }
template <typename Real> [[gnu::always_inline]] inline Real F(Real x, Real y)  { return S((x + 70) / (y + 70) + C(x / 50) - S(y / 30)); }
template <typename Real> [[gnu::always_inline]] inline Real Q1(Real x, Real y) { return S(x / 51) / S((y + 1) / 32); }
template <typename Real> [[gnu::always_inline]] inline Real Q2(Real x, Real y) { return S(x / 101) / S((y + 1) / 63); }
template <typename Real> [[gnu::always_inline]] inline Real D(Real x, Real y)  { return S(6 * y / (x + 51)) * C((x + 50) / 200); }
template <typename Real> [[gnu::always_inline]] inline Real K(Real x, Real y)  { return C(30 * y + x / 20); }
template <typename Real> [[gnu::always_inline]] inline Real U(Real x, Real y)  { const Real u = (x / 12 + 200) * sqrt(y / 400); return u * u; }
template <typename Real> [[gnu::always_inline]] inline Real L(Real x, Real y)  { return (x / 5) * S(y / 2) + (y / 5) * S(x / 2); }
template <typename Real> [[gnu::always_inline]] inline Real H(Real x, Real y)  { return S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40; }
template <typename Real> [[gnu::always_inline]] inline Real M1(Real x, Real y) { return (((319 - x) / 40) * (199 - y)) / 40; }
template <typename Real> [[gnu::always_inline]] inline Real M2(Real x, Real y) { return ((x / 40) * y) / 40; }
// clang-format on

}  // namespace cs::formula
