// PLACEHOLDER until the palette types are built: only SetAllColours is real.
#include "palette/palette_types.h"

#include "video/colour_registers.h"

namespace cs {

std::array<std::uint8_t, 256> TricolorRed{};
std::array<std::uint8_t, 256> TricolorGreen{};
std::array<std::uint8_t, 256> TricolorBlue{};
std::array<std::uint8_t, 3> TricolorDirection{};

void SetAllColours(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), red, green, blue);
}
void BuildSimplePalette() {}
void BuildTricolorPalette() {}
void BuildBarsPalette() {}

}  // namespace cs
