// An independent, deliberately plain version of the pattern arithmetic for the tests: the
// 6-byte rounding through frexpl and ldexpl, the lookups as their definition reads (widen,
// multiply by a single-precision 1000, convert, reduce), and truncation by the compiler's own
// conversion. The production code gets the same numbers from the bits; comparing the two
// over many values and whole fields checks every one of those shortcuts.
#pragma once

#include <cmath>
#include <cstdint>

#include "pattern/trig_tables.h"

namespace cs::reference {

using Real = long double;

inline Real RoundToSixByte(Real v) {
    if (v == 0) return 0;
    int e = 0;
    const Real m = frexpl(fabsl(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
    if (e - 1 < -128) return 0;           // |v| < 2^-128
    const Real scaled = ldexpl(m, 40);    // 40 bits before the point, exact
    const Real whole = floorl(scaled);
    const Real rounded = (scaled - whole >= 0.5L) ? whole + 1 : whole;
    return copysignl(ldexpl(rounded, e - 40), v);
}

inline int LookupIndex(Real a) {
    const Real magnitude = fabsl(RoundToSixByte(a));
    const Real product = magnitude * 1000.0f;
    const auto n = static_cast<std::int32_t>(product);
    return n % 6283;
}

inline Real S(Real a) {
    return SinTable[LookupIndex(a)];
}
inline Real C(Real a) {
    return CosTable[LookupIndex(a)];
}
inline Real R(Real v) {
    return RoundToSixByte(v);
}
inline std::int32_t T(Real v) {
    return static_cast<std::int32_t>(v);
}
// 16-bit wrap of an integer.
inline Real W(int e) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(e & 0xffff));
}

}  // namespace cs::reference
