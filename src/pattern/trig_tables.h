// The sine and cosine tables of the pattern formulas and their lookups.
//
// The lookups are not sine and cosine: they cut the argument down to whole thousandths,
// ignore its sign and repeat every 6.283 instead of every 2 pi. The pictures are made with
// exactly these functions, so those quirks are kept here on purpose.
#pragma once

#include <array>
#include <cstdint>

#include "pattern/arithmetic.h"
#include "pattern/six_byte_real.h"

namespace cs {

inline constexpr int kTrigTableSize = 6284;
// The lookups wrap at 6283, one short of the table size: the last entry is filled and never
// read.
inline constexpr int kTrigPeriod = 6283;

// Entry i: the sine (cosine) of i / 1000 rounded to a float, itself rounded to a float. The
// entries are those of the extended format; they are there from the start of the program.
extern const std::array<float, kTrigTableSize> SinTable;
extern const std::array<float, kTrigTableSize> CosTable;

// The two tables as the given arithmetic computes them: the extended format with the
// library's long double sine and cosine (the definition, computed now), or the portable
// arithmetic with its own (SinTable and CosTable, which the compiler built with it).
struct TrigTableEntries {
    std::array<float, kTrigTableSize> sin{};
    std::array<float, kTrigTableSize> cos{};
};
TrigTableEntries ComputeTrigTables(Arithmetic arithmetic);

// abs(a) * 1000 truncated towards zero, then reduced modulo 6283.
//
// abs(a) * 1000 is exact in the extended format (40 by 10 significant bits), so its whole
// part can be read straight off the 6-byte real's integer significand: the same number that
// the extended multiply and the truncation give, without either. Callers keep abs(a) below
// 2,147,483.648, where the product leaves the 32-bit range; beyond it the exact whole part is
// still reduced up to 2^40, and from 2^40 on entry 0 is read.
[[gnu::always_inline]] inline int TableIndex(const SixByteReal& a) {
    // abs(a) = significand * 2^(exponent - 168) lies in [2^(exponent - 129), 2^(exponent - 128)).
    constexpr int kScale = SixByteReal::kBias + SixByteReal::kSignificandBits - 1;
    // Below 2^-10, less than a thousandth: the whole part is 0 (and zero itself lands here).
    constexpr int kBelowAThousandth = SixByteReal::kBias - 10;
    if (a.exponent < kBelowAThousandth || a.exponent > kScale) return 0;
    const std::uint64_t thousandths = (a.significand * 1000) >> (kScale - a.exponent);
    return static_cast<int>(thousandths % kTrigPeriod);
}

// The table entries are single precision; the 6-byte real and both arithmetics hold them
// exactly.
[[gnu::always_inline]] inline float TableSin(const SixByteReal& a) {
    return SinTable[TableIndex(a)];
}
[[gnu::always_inline]] inline float TableCos(const SixByteReal& a) {
    return CosTable[TableIndex(a)];
}

}  // namespace cs
