// A second, independent transcription of nineteen of the pattern formulas for the tests,
// written plainly from their definitions: whole-number parts in int (16-bit wraps through
// int16_t), real parts in long double with the operands converted by hand, one statement per
// term, the lookups and roundings of reference_arithmetic.h. The patterns are those with a
// trap in them: 16-bit wraps, roundings in mid-formula, the full-precision functions, the
// integer steps, the terms with fractions of the field size.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "pattern/reference_arithmetic.h"

namespace cs::reference {

// S lies in [-1, 1], so the divisor stays between -31 and -29 and never reaches zero. At (0, 0)
// the inner sum is 200 / -30 + C(5), about -6.383; S drops the sign and reads entry 6383 - 6283 =
// 100, about 0.0998.
inline Real A1(int x, int y) {
    const Real divisor = S(Real(50 * y)) - 30;
    const Real inner = Real(x + 200) / divisor + C(Real(2 * x + y + 100) / 20);
    return S(inner);
}
inline Real A2(int x, int y) {
    const Real divisor = (S(Real(50 * y)) - 30) * 2;
    return S(Real(x + 200) / divisor + C(Real(2 * x + y + 100) / 40));
}
inline Real A3(int x, int y) {
    const Real X = x, Y = y;
    const Real divisor = S(12.5L * Y) - 30;
    return S((X / 4 + 150) / divisor + C((X / 4 + 200 + Y / 8) / 10));
}
inline Real B(int x, int y) {
    return S(Real(x) / 100) * S(Real(y) / 65);
}
inline Real V(int x, int y) {
    return S(Real(x) / Real(y + 50) + C(Real(x + y) / 10));
}
// The + 1 keeps row 0 off entry 0, the only zero a sine lookup can read: 1 / 63 reads entry 15.
inline Real Q2(int x, int y) {
    return S(Real(x) / 101) / S(Real(y + 1) / 63);
}
inline Real H(int x, int y) {
    const Real X = x, Y = y;
    const Real first = S(((Y - 100) / 100) / S((X + 12) / 110)) * 40;
    const Real second = S(((X - 160) / 100) / C((Y + 56) / 100)) * 40;
    return first + second;
}
// M2 with both coordinates mirrored: M1(x, y) takes the same steps as M2(319 - x, 199 - y).
inline Real M1(int x, int y) {
    return ((Real(319 - x) / 40) * Real(199 - y)) / 40;
}
inline Real M2(int x, int y) {
    return ((Real(x) / 40) * Real(y)) / 40;
}
inline Real U(int x, int y) {
    // y must not be negative, or sqrtl returns NaN and the lookup has no valid index.
    const Real u = (Real(x) / 12 + 200) * sqrtl(Real(y) / 400);
    return u * u;
}

inline std::int32_t Pattern0(int x, int y) {
    // The product is formed in int and only then wrapped: at (0, 0) 500 * 2000 = 1000000 becomes
    // 16960, and the result is 16960 / 2 / 1 = 8480.
    const Real wrapped = W((x + 500) * (y + 2000));
    const Real ratio = Real(y + 200) / Real(x + 200);
    return T((wrapped / 2) / ratio);
}
inline std::int32_t Pattern4(int x, int y) {
    const Real first = C(S(Real(x) / 100)) * 1000;
    const Real second = sinl(C(Real(y) / 10)) * 15;
    return T(first + second - y);
}
inline std::int32_t Pattern11(int x, int y) {
    // Squares wrap from 182 on (182 * 182 = 33124). At x = 200, 40000 becomes -25536, and S
    // ignores the sign of the quotient and reads entry 201.
    const Real sine = S(W(x * x) / 2000);
    const Real cosine = C(W(y * y) / 1000);
    return T((sine + cosine) * 255);
}
inline std::int32_t Pattern19(int x, int y) {
    const Real g = S(Real(x) / 15) * C(Real(y) / 15);
    // Truncated before the factor 4, so results are multiples of 4: at (2, 0) 12.35 gives 48, not
    // 49.
    return T(g * 63 + y + 2 * x) * 4;
}
inline std::int32_t Pattern20(int x, int y) {
    const Real waves = (S(Real(x) / 10) * C(Real(y) / 10)) * 700;
    // The wrap covers the tripled sum and comes before the division, which is real: at (105, 0)
    // 33075 becomes -32461, and the quarter, -8115.25, keeps its fraction until T.
    return T(waves + W(3 * (x * x + y * y)) / 4);
}
inline std::int32_t Pattern21(int x, int y) {
    const Real waves = (S(Real(x + 16) / 16) * S(Real(y + 70) / 16)) * 700;
    // The same sum as x^2 + y^2 + 32x + 140y + 5156, written as its two squares.
    const int squares = (x + 16) * (x + 16) + (y + 70) * (y + 70);
    return T(waves + W(3 * squares) / 4);
}
inline std::int32_t Pattern22(int x, int y) {
    const Real product = S(Real(x + 16) / 53) * S(Real(y + 70) / 43);
    return T((product * C(W(x * y) / 600)) * 255);
}
inline std::int32_t Pattern29(int x, int y) {
    const Real X = x, Y = y;
    Real e = Y / 10;
    // sinl has no steps of a thousandth: at x = 4 the argument is 0.0008, which the table would
    // read as entry 0, losing the term.
    e = e + (X * sinl(X / 5000)) * 20;
    e = e + S(Y / Real(x + y + 1)) * 600;
    e = e + A1(x, y) * 30;
    return T(e);
}
inline std::int32_t Pattern31(int x, int y) {
    const Real X = x, Y = y;
    const Real waves = (C(X / 30) * C(((X / 30) * Y) / 30 + 1)) * 255;
    // The division by 5 is done in int after the truncation: at (0, 0) 137.78 is cut to 137 and
    // gives 27.
    return T(waves + 3 * x + B(x, y) * 1000) / 5;
}
inline std::int32_t Pattern35(int x, int y) {
    Real e = S(Real(y) / 15) * 100;
    e = e + C(Real(x) / 15) * 100;
    e = e + 2 * y;
    e = e + 2 * x;
    e = e + B(x, y) * 700;
    return T(e) / 2;
}
inline std::int32_t Pattern39(int x, int y) {
    const Real X = x, Y = y;
    const Real full_cosine = cosl(Y / (X / 40 + 1) + 1);
    // S sees only the magnitude of the cosine, at most 1, so that factor is never negative; the
    // sign comes from S(X / 105).
    return T((S(full_cosine) * S(X / 105)) * 255);
}
inline std::int32_t Pattern42(int x, int y) {
    const Real X = x, Y = y;
    const Real quotient = ((Y / 10 + 50) / (X / 100 + 40)) / sinl((Y / 5 + 5) / (X + 40));
    const Real second = ((Y / 100 + 1) / S(Real(x + y + 1) / 50)) * 200;
    return T(C(quotient) * 200 + second) / 2;
}
inline std::int32_t Pattern45(int x, int y) {
    return T(M1(x, y) * 300 + M2(x, y) * 300 + A1(x, y) * 255) / 9;
}
inline std::int32_t Pattern49(int x, int y) {
    const Real X = x;
    const Real ratio = ((S(X / 100) * S(Real(y) / 64)) / C(X / 100)) * 300;
    return T(A2(x, y) * 255 + R(ratio));
}
inline std::int32_t Pattern50(int x, int y) {
    return T(A3(x, y) * 500 + R(V(x, y) * 100));
}
inline std::int32_t Pattern54(int x, int y) {
    return T(S(U(x, y)) * 10 + (C(Real(x) / 50) * S(Real(y) / 50)) * 400);
}
inline std::int32_t Pattern61(int x, int y) {
    return T(R(H(x, y)) + Q2(x, y) * 255);
}
inline std::int32_t Pattern63(int x, int y) {
    const Real X = x, Y = y;
    const Real left = S(((Y - 100) / 100) / S((X + 12) / 110));
    // left * 40 enters twice, once inside R and once after it; merging the two into left * 80
    // would change what gets rounded.
    const Real rounded = R(left * 40 + S(((X - 160) / 100) / S((Y + 56) / 100)) * 100);
    const Real third = left * 40;  // the same lookup again
    const Real fourth = S(((X - 160) / 100) / C((Y + 56) / 100)) * 40;
    return T(rounded + third + fourth);
}
inline std::int32_t Pattern68(int x, int y) {
    const Real argument = Real(x - 160) / Real(y + 1) + Real(y - 100) / Real(x + 1);
    return T(S(argument) * 200 - 2 * x - 2 * y);
}

using ReferencePattern = std::int32_t (*)(int x, int y);

// The numbers have gaps, so a position in the vector is not a pattern number: position 2 holds
// pattern 11.
inline std::vector<std::pair<int, ReferencePattern>> ReferencePatterns() {
    return {{0, Pattern0},   {4, Pattern4},   {11, Pattern11}, {19, Pattern19}, {20, Pattern20},
            {21, Pattern21}, {22, Pattern22}, {29, Pattern29}, {31, Pattern31}, {35, Pattern35},
            {39, Pattern39}, {42, Pattern42}, {45, Pattern45}, {49, Pattern49}, {50, Pattern50},
            {54, Pattern54}, {61, Pattern61}, {63, Pattern63}, {68, Pattern68}};
}

}  // namespace cs::reference
