// The three palette types, "Simple", "Tricolor" and "Bars", and how each fills the 256
// colour registers. All three are random: every build gives a new palette.
#pragma once

#include <array>
#include <cstdint>

namespace cs {

// The "Tricolor" palette lives in these tables; register i shows
// (TricolorRed[i], TricolorGreen[i], TricolorBlue[i]) after the next ShiftTricolor.
extern std::array<std::uint8_t, 256> TricolorRed;
extern std::array<std::uint8_t, 256> TricolorGreen;
extern std::array<std::uint8_t, 256> TricolorBlue;
// Direction of each table's rotation, red, green, blue: 0 towards lower indices, 1 higher.
extern std::array<std::uint8_t, 3> TricolorDirection;

void SetAllColours(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void BuildSimplePalette();
// Sets up the Tricolor tables and directions; writes no register.
void BuildTricolorPalette();
void BuildBarsPalette();

}  // namespace cs
