// The 69 pattern formulas, one row per pattern: E, the formula's value, and the integer step
// that turns T(E), its truncation, into N, whose low 8 bits are the colour.
//
// Reading a row: x and y are the pixel's column and row as reals; every operation follows the
// written order (a + b + c is (a + b) + c), and the constants differ between rows that look
// alike on purpose (y / 64 in pattern 6, y / 65 in the term B). The terms A1 ... M2 and the
// operations S, C, R, W, Quotient (the division a / b, spelled out where the portable
// arithmetic has to emulate the extended format's rounding of it), sin, cos, sqrt are in
// pattern_terms.h. Real is the number type of the arithmetic (arithmetic.h).
#pragma once

#include <array>
#include <cstdint>

#include "core/settings.h"
#include "pattern/pattern_terms.h"

namespace cs::formula {

// Holds the arithmetic of each pattern as a pair of plain functions, so that a pattern number
// picks its formula by position in one constant table. A pixel's column and row go through E as
// reals, the caller truncates the result to 32 bits, N finishes it in integers, and the low 8 bits
// become the colour. The row number in front of an entry is only a comment: inserting or moving a
// row renumbers the patterns. The table's length is fixed by kPatternCount, so a row too few would
// compile and leave null pointers at the end. Callers check the pattern number before indexing.
template <typename Real>
struct PatternFormula {
    // Filled from lambdas without captures, since only those convert to a plain function pointer.
    // The table must stay a compile-time constant because EvaluateColumn passes this pointer on as
    // a template argument. The conversion also needs the lambda to return exactly Real, which is
    // why pattern 0's outer Quotient has to come back as a double in the portable arithmetic
    // although its inner one does not. The value is returned untruncated; the caller truncates it.
    Real (*E)(Real x, Real y);
    // Works on the whole 32-bit t, before the reduction to 8 bits, and that order matters for the
    // division: t = 300 under Div<5> gives 60, while reducing first would give 44 and then 8. It
    // also runs after the truncation, so the fraction of E is already gone: E = 14.9 gives t = 14,
    // and Div<5> gives 2.
    std::int32_t (*N)(std::int32_t t);  // t = T(E)
};

// The integer steps of the N column: 32-bit products and quotients truncated towards zero.
constexpr std::int32_t Whole(std::int32_t t) {
    // The step for rows whose truncated value is the result already. It is still needed there,
    // because callers call N without a null test. The wrap to a colour comes later: t = 300 ends
    // as colour 44, t = -1 as 255.
    return t;
}
// The factor is a template argument rather than a second parameter, so that every factor gives a
// function of the one signature N can point to.
template <std::int32_t k>
constexpr std::int32_t Times(std::int32_t t) {
    // The product is formed in signed 32 bits before the colour is cut from it, so it has to fit:
    // for k = 4, t must lie in -536,870,912 ... 536,870,911. With k = 4 the colour is always a
    // multiple of 4, so such a row reaches 64 of the 256 indices: t = 70 gives 280, colour 24. An
    // odd factor such as 3 still reaches all 256.
    return t * k;
}
// Stretches the colour bands: k neighbouring values of t share one result, except around zero,
// where both signs meet and 2k - 1 values do. With k = 5, t from -4 to 4 all give 0, nine values,
// while 5 to 9 give 1. k must not be 0.
template <std::int32_t k>
constexpr std::int32_t Div(std::int32_t t) {
    // Negative values make the rounding direction visible in the picture: t = -1283 with k = 5
    // gives -256, colour 0, where rounding down would give -257, colour 255. For the same reason
    // an arithmetic shift cannot replace the division by 2 or 4: -7 / 4 is -1, but -7 >> 2 is -2.
    return t / k;
}

// clang-format off
template <typename Real>
inline constexpr std::array<PatternFormula<Real>, kPatternCount> kPatternFormulas = {{
/*  0 */ {[](Real x, Real y) { return Quotient(W((x + 500) * (y + 2000)) / 2, Quotient(y + 200, x + 200)); }, Whole},
/*  1 */ {[](Real x, Real y) { return A1(x, y) * 255; }, Whole},
/*  2 */ {[](Real x, Real y) { return A2(x, y) * 255; }, Whole},
/*  3 */ {[](Real x, Real y) { return A3(x, y) * 255; }, Whole},
/*  4 */ {[](Real x, Real y) { return C(S(x / 100)) * 1000 + sin(C(y / 10)) * 15 - y; }, Whole},
/*  5 */ {[](Real x, Real y) { return Q1(x, y) * 255; }, Whole},
/*  6 */ {[](Real x, Real y) { return ((S(x / 100) * S(y / 64)) / C(x / 100)) * 250; }, Whole},
/*  7 */ {[](Real x, Real y) { return V(x, y) * 255; }, Whole},
/*  8 */ {[](Real x, Real y) { return Q2(x, y) * 255; }, Whole},
/*  9 */ {[](Real x, Real y) { return S(((x + 100) / 30) / S((y + 1) / 10)) * 40 + C((x + y) / 60) * 255; }, Whole},
/* 10 */ {[](Real x, Real y) { return F(x, y) * 255; }, Whole},
/* 11 */ {[](Real x, Real y) { return (S(W(x * x) / 2000) + C(W(y * y) / 1000)) * 255; }, Whole},
/* 12 */ {[](Real x, Real y) { return S((x + 40) / (S(12.5 * (y + 1)) - 30) + C((x + y / 2 + 50) / 40)) * 255; }, Whole},
/* 13 */ {[](Real x, Real y) { return D(x, y) * 255; }, Whole},
/* 14 */ {[](Real x, Real y) { return (K(x, y) / (x / 1000 + 1)) * 255; }, Whole},
/* 15 */ {[](Real x, Real y) { return ((y / 100 + 1) / S((x + y + 1) / 50)) * 255; }, Whole},
/* 16 */ {[](Real x, Real y) { return ((y / 10 + 1) * S((x + y + 1) / 60)) * 255; }, Whole},
/* 17 */ {[](Real x, Real y) { return ((x + 500) * S(y / 25 + x / 400)) * 10; }, Whole},
/* 18 */ {[](Real x, Real y) { return (S((149 * y - 150) / 2000) / (x / 70 + 1)) * 255 + 2 * x; }, Whole},
/* 19 */ {[](Real x, Real y) { return G(x, y) * 63 + y + 2 * x; }, Times<4>},
/* 20 */ {[](Real x, Real y) { return (S(x / 10) * C(y / 10)) * 700 + W(3 * (x * x + y * y)) / 4; }, Whole},
/* 21 */ {[](Real x, Real y) { return (S((x + 16) / 16) * S((y + 70) / 16)) * 700 + W(3 * (x * x + y * y + 32 * x + 140 * y + 5156)) / 4; }, Whole},
/* 22 */ {[](Real x, Real y) { return ((S((x + 16) / 53) * S((y + 70) / 43)) * C(W(x * y) / 600)) * 255; }, Whole},
/* 23 */ {[](Real x, Real y) { return ((S(x / 101) * S(y / 64)) * C(((x / 2) * y) / 2000) + 2 * x + y) * 255; }, Whole},
/* 24 */ {[](Real x, Real y) { return ((S(x / 101) * S(y / 64)) * C((((x / 5) * y) * 2) / 500) + 10 * x + 2 * y) * 255; }, Whole},
/* 25 */ {[](Real x, Real y) { return (B(x, y) * x) * 255; }, Whole},
/* 26 */ {[](Real x, Real y) { return B(x, y) * 1000 + A2(x, y) * 255; }, Whole},
/* 27 */ {[](Real x, Real y) { return B(x, y) * 20000; }, Whole},
/* 28 */ {[](Real x, Real y) { return B(x, y) * 255 + S(8 * x / (y + 100)) * 200; }, Whole},
/* 29 */ {[](Real x, Real y) { return y / 10 + (x * sin(x / 5000)) * 20 + S(y / (x + y + 1)) * 600 + A1(x, y) * 30; }, Whole},
/* 30 */ {[](Real x, Real y) { return (C(x / 80) / C(((x / 80) * y) / 50 + 1)) * 67 + y; }, Times<3>},
/* 31 */ {[](Real x, Real y) { return (C(x / 30) * C(((x / 30) * y) / 30 + 1)) * 255 + 3 * x + B(x, y) * 1000; }, Div<5>},
/* 32 */ {[](Real x, Real y) { return G(x, y) * 64 + B(x, y) * 750; }, Whole},
/* 33 */ {[](Real x, Real y) { return (K(x, y) / (x / 500 + 1)) * 255 + B(x, y) * 500; }, Whole},
/* 34 */ {[](Real x, Real y) { return S(x / S(y + 1)) * 30 + C((x + y) / 10) * 255; }, Whole},
/* 35 */ {[](Real x, Real y) { return S(y / 15) * 100 + C(x / 15) * 100 + 2 * y + 2 * x + B(x, y) * 700; }, Div<2>},
/* 36 */ {[](Real x, Real y) { return (S((x + 100) / 20) * S((y + 100) / 35)) * 150 + B(x, y) * 500; }, Whole},
/* 37 */ {[](Real x, Real y) { return ((C(x / 40) + S(y / 40)) + (C(x / 20) + S(y / 50)) + S((x + 200) / (S(25 * y) + 30) + C((2 * x + y + 200) / 20))) * 100; }, Whole},
/* 38 */ {[](Real x, Real y) { return S((y + 200) / (S(25 * x) - 30) + C((x * 1.5 + 100 + y) / 40)) * 255; }, Whole},
/* 39 */ {[](Real x, Real y) { return (S(cos(y / (x / 40 + 1) + 1)) * S(x / 105)) * 255; }, Whole},
/* 40 */ {[](Real x, Real y) { return S(((y + 100) / 40) / S((x + 1) / 51)) * 40 + S(((x + 100) / 30) / S((y + 1) / 31)) * 40; }, Whole},
/* 41 */ {[](Real x, Real y) { return S(((y + 100) / 40) / C((x + 1) / 51)) * 40 + C(((y + 100) / 40) / S((x + 1) / 51)) * 40; }, Whole},
/* 42 */ {[](Real x, Real y) { return C(((y / 10 + 50) / (x / 100 + 40)) / sin((y / 5 + 5) / (x + 40))) * 200 + ((y / 100 + 1) / S((x + y + 1) / 50)) * 200; }, Div<2>},
/* 43 */ {[](Real x, Real y) { return G(x, y) * 85 + y + 3 * x + (S(x / 20) * S(y / 50)) * 200; }, Div<5>},
/* 44 */ {[](Real x, Real y) { return (K(x, y) / (x / 500 + 1)) * 255 + B(x, y) * 9000; }, Whole},
/* 45 */ {[](Real x, Real y) { return M1(x, y) * 300 + M2(x, y) * 300 + A1(x, y) * 255; }, Div<9>},
/* 46 */ {[](Real x, Real y) { return M1(x, y) * 60 + M2(x, y) * 60 + S(x / (y + 50) + C((x + y) / 30)) * 400; }, Div<4>},
/* 47 */ {[](Real x, Real y) { return M1(x, y) * 50 + M2(x, y) * 50 + F(x, y) * 600; }, Div<5>},
/* 48 */ {[](Real x, Real y) { return A1(x, y) * 255 + Q1(x, y) * 255; }, Whole},
/* 49 */ {[](Real x, Real y) { return A2(x, y) * 255 + R(((S(x / 100) * S(y / 64)) / C(x / 100)) * 300); }, Whole},
/* 50 */ {[](Real x, Real y) { return A3(x, y) * 500 + R(V(x, y) * 100); }, Whole},
/* 51 */ {[](Real x, Real y) { return F(x, y) * 400 + V(x, y) * 100; }, Whole},
/* 52 */ {[](Real x, Real y) { return D(x, y) * 200 + V(x, y) * 250; }, Whole},
/* 53 */ {[](Real x, Real y) { return V(x, y) * 255 + G(x, y) * 200 + y + 2 * x; }, Whole},
/* 54 */ {[](Real x, Real y) { return S(U(x, y)) * 10 + (C(x / 50) * S(y / 50)) * 400; }, Whole},
/* 55 */ {[](Real x, Real y) { return S(U(x, y)) * 5 + B(x, y) * 300; }, Whole},
/* 56 */ {[](Real x, Real y) { return S((y / 100) / C(x / 100)) * 40 + S((x / 100) / C((y + 50) / 100)) * 40; }, Whole},
/* 57 */ {[](Real x, Real y) { return S((y / 10) / C((x + 170) / 110)) * 40 + S((x / 100) / C((y + 155) / 100)) * 40; }, Whole},
/* 58 */ {[](Real x, Real y) { return S(((y - 100) / 100) / C((x + 12) / 110)) * 1000 + S(((x - 160) / 100) / C((y + 56) / 100)) * 1000; }, Whole},
/* 59 */ {[](Real x, Real y) { return S(((y - 100) / 100) / C((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40; }, Whole},
/* 60 */ {[](Real x, Real y) { return H(x, y); }, Whole},
/* 61 */ {[](Real x, Real y) { return R(H(x, y)) + Q2(x, y) * 255; }, Whole},
/* 62 */ {[](Real x, Real y) { return R(H(x, y)) + A3(x, y) * 255; }, Whole},
/* 63 */ {[](Real x, Real y) { return R(S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / S((y + 56) / 100)) * 100) + S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40; }, Whole},
/* 64 */ {[](Real x, Real y) { return L(x, y); }, Whole},
/* 65 */ {[](Real x, Real y) { return (x / 5) * S(y / 10) + ((y / 5) * S(x / 10)) * C(y + x) + C((x + y) / 40) * 50; }, Whole},
/* 66 */ {[](Real x, Real y) { return L(x, y) + B(x, y) * 1000 + Q1(x, y) * 255; }, Whole},
/* 67 */ {[](Real x, Real y) { return B(x, y) * 1000 + Q1(x, y) * 200; }, Whole},
/* 68 */ {[](Real x, Real y) { return S((x - 160) / (y + 1) + (y - 100) / (x + 1)) * 200 - 2 * x - 2 * y; }, Whole},
}};
// clang-format on

}  // namespace cs::formula
