#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "palette/palette_shift.h"
#include "palette/palette_types.h"
#include "platform/machine.h"
#include "screen_test.h"
#include "screens/configuration_screen.h"
#include "screens/text_screen.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

using platform::Colour;
using platform::Registers;

// The palette state that the closing sequence leaves: the registers and the Tricolor tables.
struct PaletteState {
    Registers registers;
    std::array<std::uint8_t, 256> red, green, blue;
    std::array<std::uint8_t, 3> direction;
    friend bool operator==(const PaletteState&, const PaletteState&) = default;
};

class ReturnToGraphicsTest : public testing::ScreenTest,
                             public ::testing::WithParamInterface<const char*> {
  protected:
    PaletteState Capture() {
        return {machine().RegisterValues(), TricolorRed, TricolorGreen, TricolorBlue,
                TricolorDirection};
    }

    // The palette built from the same draws in the order the closing sequence is defined
    // with: the Tricolor tables set up and loaded whatever the type, then the Simple or Bars
    // build over them.
    PaletteState FreshPalette(std::uint64_t seed) {
        machine().Seed(seed);
        SetGraphicsMode();
        BuildTricolorPalette();
        ShiftTricolor();
        if (Settings.Palette == "Simple") BuildSimplePalette();
        if (Settings.Palette == "Bars") BuildBarsPalette();
        return Capture();
    }

    // A last picture that no mode switch or palette build would leave on the Screen.
    void PaintLastPicture() {
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                PutPixel(x, y, static_cast<std::uint8_t>(x * 3 + y * 7 + 1), DrawTarget);
            }
        }
    }
};

// The Tricolor registers show each channel as one hump 0, 1, ..., 63, 62, ..., 0 of 127
// registers starting at most at `last_start`, and 0 elsewhere.
void ExpectHump(const Registers& registers, std::uint8_t Colour::*channel, int last_start) {
    std::array<int, 256> shown{};
    for (int k = 0; k < 256; ++k) shown[k] = registers[k].*channel;
    int start = 0;
    while (start < 256 && shown[start] == 0) ++start;
    --start;  // the first nonzero entry is the 1 that follows the hump's leading 0
    ASSERT_GE(start, 0);
    ASSERT_LE(start, last_start);
    std::array<int, 256> hump{};
    for (int i = 0; i <= 126; ++i) hump[start + i] = i <= 63 ? i : 126 - i;
    EXPECT_EQ(shown, hump) << "hump starting at register " << start;
}

TEST_P(ReturnToGraphicsTest, LeavesQAFreshPaletteOfTheCurrentTypeAndTheLastPicture) {
    Settings.Palette = GetParam();
    SetTextMode();
    LastKey = ' ';
    PaintLastPicture();
    FillSurface(Screen, 0);

    machine().Seed(4242);
    ReturnToGraphics();
    const PaletteState closed = Capture();

    EXPECT_EQ(LastKey, 'q');
    EXPECT_EQ(machine().Mode(), platform::VideoMode::Graphics);
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
        ASSERT_EQ(Screen[i], DrawTarget[i]) << "byte " << i;
    }
    EXPECT_NE(closed.registers, platform::DefaultGraphicsRegisters());
    EXPECT_EQ(closed, FreshPalette(4242));

    const Registers& r = closed.registers;
    if (Settings.Palette == "Tricolor") {
        ExpectHump(r, &Colour::red, 126);
        ExpectHump(r, &Colour::green, 128);
        ExpectHump(r, &Colour::blue, 128);
    }
    if (Settings.Palette == "Simple") {
        for (int k = 0; k < 256; ++k) {
            EXPECT_LT(r[k].red, 63);
            EXPECT_LT(r[k].green, 63);
            EXPECT_LT(r[k].blue, 63);
            if (k == 255) break;
            EXPECT_LE(std::abs(r[k + 1].red - r[k].red), 1) << "register " << k;
            EXPECT_LE(std::abs(r[k + 1].green - r[k].green), 1) << "register " << k;
            EXPECT_LE(std::abs(r[k + 1].blue - r[k].blue), 1) << "register " << k;
        }
    }
}

// A palette type chosen on the configuration screen is the one built when the screen closes.
TEST_F(ReturnToGraphicsTest, ClosingTheConfigurationScreenBuildsTheNewlyChosenType) {
    Settings.Palette = "Tricolor";
    machine().ScriptKeys("9 ");
    machine().Seed(99);
    ConfigurationScreen();
    ASSERT_EQ(Settings.Palette, "Bars");
    const PaletteState closed = Capture();
    EXPECT_EQ(closed, FreshPalette(99));
}

INSTANTIATE_TEST_SUITE_P(EachPaletteType, ReturnToGraphicsTest,
                         ::testing::Values("Simple", "Tricolor", "Bars"));

}  // namespace
}  // namespace cs
