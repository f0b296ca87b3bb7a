// PatternColour: the colour index of one pixel of the source field for the current pattern.
#pragma once

#include <cstdint>
#include <span>

#include "core/screen_size.h"
#include "pattern/arithmetic.h"

namespace cs {

// The colour of pixel (x, y), x in 0 ... 319 and y in 0 ... 199, for Settings.Pattern. Needs
// the trigonometric tables built. A Pattern above 68, which has no formula, gives colour 0.
std::uint8_t PatternColour(std::int16_t x, std::int16_t y);

// The same for the given pattern instead of Settings.Pattern.
std::uint8_t PatternColourOf(std::uint8_t pattern, std::int16_t x, std::int16_t y);

// The colours of column x, rows 0 to 199, of the given pattern: PatternColourOf at every
// pixel, with the pattern's formula compiled into the loop over the column. Reads nothing but
// its arguments and the tables, so columns may be computed on several threads at once.
void PatternColumn(std::uint8_t pattern, int x, std::span<std::uint8_t, kScreenHeight> colours);

// The same in the given arithmetic (the functions above use the pictures' arithmetic).
std::uint8_t PatternColourOf(Arithmetic arithmetic, std::uint8_t pattern, std::int16_t x,
                             std::int16_t y);
void PatternColumn(Arithmetic arithmetic, std::uint8_t pattern, int x,
                   std::span<std::uint8_t, kScreenHeight> colours);

}  // namespace cs
