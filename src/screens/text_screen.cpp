#include "screens/text_screen.h"

#include <cstdint>

#include "core/settings.h"
#include "palette/palette_shift.h"
#include "palette/palette_types.h"
#include "video/colour_registers.h"
#include "video/surface.h"

namespace cs {

namespace {

// The ramp lives in registers 57 to 94. Only 57 to 63 are seen (text colours 9 to 15), and
// 56 (text colour 8) is fed by every step; the registers above 63 carry the rest of the
// red-to-blue-and-back cycle until it comes round.
constexpr std::uint8_t kFirstRampRegister = 57;
constexpr std::uint8_t kLastRampRegister = 94;

}  // namespace

void StartTextRamp() {
    // v climbs 2, 3, ..., 21 and falls back 20, ..., 3: the step turns as soon as v passes
    // 20, so the cycle closes on itself when it wraps from register 94 to 57.
    std::uint8_t v = 1;
    std::uint8_t step = 1;
    for (int k = kFirstRampRegister; k <= kLastRampRegister; ++k) {
        if (v > 20) step = static_cast<std::uint8_t>(-step);
        v = static_cast<std::uint8_t>(v + step);
        SetColour(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(63 - 3 * v), 0,
                  static_cast<std::uint8_t>(3 * v));
    }
}

void StepTextRamp() {
    // Every register takes the colour of the one above it, so the cycle travels from text
    // colour 15 down to 8. Register 56 gets 57's colour but is not part of the circle:
    // the colour that leaves 57 re-enters at 94.
    std::uint8_t saved_red, saved_green, saved_blue;
    GetColour(kFirstRampRegister, saved_red, saved_green, saved_blue);
    for (int k = kFirstRampRegister; k <= kLastRampRegister; ++k) {
        std::uint8_t red, green, blue;
        GetColour(static_cast<std::uint8_t>(k), red, green, blue);
        SetColour(static_cast<std::uint8_t>(k - 1), red, green, blue);
    }
    SetColour(kLastRampRegister, saved_red, saved_green, saved_blue);
}

void ReturnToGraphics() {
    // The space that closed the screen must not end the program in the main loop, and "q"
    // means nothing to the main loop or the display cycle.
    LastKey = 'q';
    SetGraphicsMode();
    // The Tricolor tables are built and loaded whatever the type, so that every register
    // holds a palette colour again; a Simple or Bars build then overwrites all 256.
    BuildTricolorPalette();
    ShiftTricolor();
    if (Settings.Palette == "Simple") BuildSimplePalette();
    if (Settings.Palette == "Bars") BuildBarsPalette();
    // The mode switch cleared the picture; the last frame of the previous display cycle is
    // kept in DrawTarget for exactly this, and stays on screen while the next pattern is
    // computed.
    CopySurface(DrawTarget, Screen);
}

}  // namespace cs
