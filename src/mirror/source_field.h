// The source field: the whole 320 x 200 picture of the current pattern with static added.
#pragma once

#include <cstdint>

#include "pattern/arithmetic.h"

namespace cs {

// Computes SourceField column by column while a progress bar grows across rows 0 and 1 of
// the Screen; for mirror modes 4 to 7 copies the finished field into DrawTarget.
// Starts in the calling thread and brings in more, up to one per core, where the columns
// left take long enough to be worth them; the field is the same on any number.
void ComputeSourceField();

// The same on the given number of threads from the start (1: all in the calling thread, in
// the plain order).
void ComputeSourceField(unsigned threads);

// The static of one pixel for the random real r in [0, 1): the whole part of r * level,
// 0 to level - 1 (always 0 for levels 0 and 1).
std::uint8_t StaticNoise(double r, std::uint8_t level);
// The same in the given arithmetic (the one above is the pictures' arithmetic).
std::uint8_t StaticNoise(Arithmetic arithmetic, double r, std::uint8_t level);

// The pattern colour with its static added, wrapped round the 256 colour indices.
constexpr std::uint8_t WithStatic(std::uint8_t colour, std::uint8_t noise) {
    return static_cast<std::uint8_t>(colour + noise);
}

}  // namespace cs
