#include "palette/palette_shift.h"

#include <algorithm>

#include "core/settings.h"
#include "palette/palette_draws.h"
#include "palette/palette_types.h"
#include "video/colour_registers.h"

namespace cs {

namespace {

// Turns a table by the given number of places. Direction 0 moves every entry towards lower
// indices (entry i takes entry i + 1, entry 255 the old entry 0), direction 1 towards higher
// ones. A turn by n places is n single turns: nothing leaves the table.
void TurnTable(std::array<std::uint8_t, 256>& table, std::uint8_t direction, int places) {
    if (direction == 0) {
        std::rotate(table.begin(), table.begin() + places, table.end());
    } else {
        std::rotate(table.begin(), table.end() - places, table.end());
    }
}

}  // namespace

void ShiftPalette() {
    if (Settings.Palette == "Simple" || Settings.Palette == "Bars") {
        RotateColourRegisters();
    } else {
        ShiftTricolor();
    }
}

void RotateColourRegisters() {
    // "Simple" and "Bars" keep no copy of their palette: the registers are read back.
    std::uint8_t saved_red, saved_green, saved_blue;
    GetColour(0, saved_red, saved_green, saved_blue);
    for (int i = 1; i < 256; ++i) {
        std::uint8_t red, green, blue;
        GetColour(static_cast<std::uint8_t>(i), red, green, blue);
        SetColour(static_cast<std::uint8_t>(i - 1), red, green, blue);
    }
    SetColour(255, saved_red, saved_green, saved_blue);
}

void ShiftTricolor() {
    // The registers show the tables as they stand before this turn, so the first shift after
    // a build shows the palette as built.
    for (int i = 0; i < 256; ++i) {
        SetColour(static_cast<std::uint8_t>(i), TricolorRed[i], TricolorGreen[i], TricolorBlue[i]);
    }
    RotateTricolorTables();
    if (platform::RandomBelow(100) == 1) {
        for (std::uint8_t& direction : TricolorDirection) direction = RandomDirection();
    }
}

void RotateTricolorTables() {
    // Each table turns by its own one to four places in its own direction, so the three
    // humps drift against each other and the mixed colours change.
    std::array<std::uint8_t, 256>* const tables[] = {&TricolorRed, &TricolorGreen, &TricolorBlue};
    for (int t = 0; t < 3; ++t) {
        const int places = platform::RandomBelow(4) + 1;
        TurnTable(*tables[t], TricolorDirection[t], places);
    }
}

}  // namespace cs
