#include "pattern/pattern_formulas.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/settings.h"
#include "pattern/pattern_table.h"

namespace cs {

namespace {

using formula::kPatternFormulas;
using formula::PatternFormula;

// N mod 256 is the low 8 bits of N in two's complement, which the conversion to an unsigned
// byte gives.
template <typename Real>
std::uint8_t ColourOf(const PatternFormula<Real>& formula, Real x, Real y) {
    return static_cast<std::uint8_t>(formula.N(TruncateToInt32(formula.E(x, y))));
}

// One column of one pattern. The formula comes in as a template argument, so that it is
// compiled into the loop, where the compiler may keep the terms that depend on x alone out
// of it; the result is still ColourOf at each pixel, operation for operation.
template <typename Real, Real (*E)(Real, Real), std::int32_t (*N)(std::int32_t)>
[[gnu::flatten]] void EvaluateColumnOf(int x, std::span<std::uint8_t, kScreenHeight> colours) {
    const Real column = x;
    for (int y = 0; y < kScreenHeight; ++y)
        colours[y] = static_cast<std::uint8_t>(N(TruncateToInt32(E(column, y))));
}

template <typename Real, std::size_t Pattern>
void EvaluateColumn(int x, std::span<std::uint8_t, kScreenHeight> colours) {
    EvaluateColumnOf<Real, kPatternFormulas<Real>[Pattern].E, kPatternFormulas<Real>[Pattern].N>(
        x, colours);
}

using ColumnFunction = void (*)(int, std::span<std::uint8_t, kScreenHeight>);

template <typename Real, std::size_t... Patterns>
constexpr std::array<ColumnFunction, sizeof...(Patterns)> ColumnFunctions(
    std::index_sequence<Patterns...>) {
    return {&EvaluateColumn<Real, Patterns>...};
}

template <typename Real>
constexpr std::array<ColumnFunction, kPatternCount> kColumnFunctions =
    ColumnFunctions<Real>(std::make_index_sequence<kPatternCount>());

template <typename Real>
std::uint8_t ColourIn(std::uint8_t pattern, std::int16_t x, std::int16_t y) {
    if (pattern >= kPatternCount) return 0;
    return ColourOf<Real>(kPatternFormulas<Real>[pattern], x, y);
}

template <typename Real>
void ColumnIn(std::uint8_t pattern, int x, std::span<std::uint8_t, kScreenHeight> colours) {
    if (pattern >= kPatternCount) {
        std::fill(colours.begin(), colours.end(), std::uint8_t{0});
        return;
    }
    kColumnFunctions<Real>[pattern](x, colours);
}

}  // namespace

std::uint8_t PatternColourOf(Arithmetic arithmetic, std::uint8_t pattern, std::int16_t x,
                             std::int16_t y) {
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    if (arithmetic == Arithmetic::Extended) return ColourIn<long double>(pattern, x, y);
#endif
    (void)arithmetic;
    return ColourIn<double>(pattern, x, y);
}

void PatternColumn(Arithmetic arithmetic, std::uint8_t pattern, int x,
                   std::span<std::uint8_t, kScreenHeight> colours) {
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    if (arithmetic == Arithmetic::Extended) return ColumnIn<long double>(pattern, x, colours);
#endif
    (void)arithmetic;
    ColumnIn<double>(pattern, x, colours);
}

std::uint8_t PatternColourOf(std::uint8_t pattern, std::int16_t x, std::int16_t y) {
    return PatternColourOf(kPictureArithmetic, pattern, x, y);
}

std::uint8_t PatternColour(std::int16_t x, std::int16_t y) {
    return PatternColourOf(Settings.Pattern, x, y);
}

void PatternColumn(std::uint8_t pattern, int x, std::span<std::uint8_t, kScreenHeight> colours) {
    PatternColumn(kPictureArithmetic, pattern, x, colours);
}

}  // namespace cs
