/*
 * Checks both ways of moving a palette: the colour registers rotate by one place, or the three
 * Tricolor tables are copied to the registers and then turned. The tests fill registers or tables
 * with known values, copy them, shift and compare. Expected random choices come from
 * ReplayedDraws, which leaves the generator back at the start of the seed, so nothing may draw
 * between that call and the shift. A Tricolor shift draws three turn lengths, then one number that
 * decides whether three new directions follow.
 */
#include "palette/palette_shift.h"

#include <gtest/gtest.h>

#include <vector>

#include "palette/palette_types.h"
#include "palette/replayed_draws.h"
#include "test_machine.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

using testing::Below;
using testing::ReplayedDraws;
using Table = std::array<std::uint8_t, 256>;

class PaletteShiftTest : public testing::MachineTest {
  protected:
    // Every register a different colour, so that a rotation shows where each went.
    void DistinctRegisters() {
        // Red takes the low six bits of i and green the high six, so the two together identify the
        // register. Register 200 gets 8, 50 and 1400 & 63 = 56; register 8 has the same red but
        // green 2.
        for (int i = 0; i < 256; ++i)
            SetColour(static_cast<std::uint8_t>(i), i & 63, i >> 2, (i * 7) & 63);
    }
    // Tables whose entries are all different, so that a turn shows by how many places.
    static void DistinctTables() {
        for (int i = 0; i < 256; ++i) {
            TricolorRed[i] = static_cast<std::uint8_t>(i);
            TricolorGreen[i] = static_cast<std::uint8_t>(255 - i);
            // The product wraps at 256, so entry 86 holds 258 - 256 = 2; as 3 is odd, no two
            // entries coincide.
            TricolorBlue[i] = static_cast<std::uint8_t>(i * 3);
        }
    }
    const platform::Registers& Registers() { return machine().RegisterValues(); }
};

TEST_F(PaletteShiftTest, RotationMovesEveryColourDownOnePlaceAndRegister0ToTheTop) {
    DistinctRegisters();
    const platform::Registers before = Registers();
    RotateColourRegisters();
    for (int i = 0; i < 255; ++i) EXPECT_EQ(Registers()[i], before[i + 1]) << i;
    EXPECT_EQ(Registers()[255], before[0]);
}

TEST_F(PaletteShiftTest, TwoHundredFiftySixRotationsRestoreEveryRegister) {
    DistinctRegisters();
    const platform::Registers before = Registers();
    // One turn short of the full cycle, register 1 holds what register 0 had. Without this check a
    // rotation that does nothing would pass.
    for (int n = 0; n < 255; ++n) RotateColourRegisters();
    EXPECT_NE(Registers(), before);
    RotateColourRegisters();
    EXPECT_EQ(Registers(), before);
}

TEST_F(PaletteShiftTest, SimpleAndBarsRotateTheRegistersAndLeaveTheTricolorTablesAlone) {
    for (const char* type : {"Simple", "Bars"}) {
        Settings.Palette = type;
        DistinctRegisters();
        DistinctTables();
        TricolorDirection = {0, 1, 1};
        const platform::Registers before = Registers();
        const Table red = TricolorRed, green = TricolorGreen, blue = TricolorBlue;
        const std::vector<double> next = ReplayedDraws(machine(), 77, 1);
        ShiftPalette();
        EXPECT_EQ(Registers()[0], before[1]) << type;
        EXPECT_EQ(Registers()[255], before[0]) << type;
        EXPECT_EQ(TricolorRed, red) << type;
        EXPECT_EQ(TricolorGreen, green) << type;
        EXPECT_EQ(TricolorBlue, blue) << type;
        EXPECT_EQ(TricolorDirection, (std::array<std::uint8_t, 3>{0, 1, 1})) << type;
        EXPECT_EQ(platform::Random(), next[0]) << type << ": the rotation draws nothing";
    }
}

TEST_F(PaletteShiftTest, EveryOtherWordShiftsTheTricolorTables) {
    // Only the exact words "Simple" and "Bars" rotate the registers.
    for (const char* type : {"Tricolor", "simple", "Bars "}) {
        Settings.Palette = type;
        DistinctRegisters();
        DistinctTables();
        ShiftPalette();
        for (int i = 0; i < 256; ++i) {
            // The registers are loaded before the tables turn, so they show the entries as filled:
            // register 100 is (100, 155, 44).
            ASSERT_EQ(Registers()[i], (platform::Colour{static_cast<std::uint8_t>(i),
                                                        static_cast<std::uint8_t>(255 - i),
                                                        static_cast<std::uint8_t>(i * 3)}))
                << type << " register " << i;
        }
    }
}

TEST_F(PaletteShiftTest, TricolorTablesTurnByTheDrawnPlacesInTheirOwnDirections) {
    // Direction 0 moves entries towards lower indices, direction 1 towards higher ones.
    struct Case {
        std::array<std::uint8_t, 3> directions;
    };
    // Each table goes both ways, and in the first two cases green runs against red and blue, so
    // one direction shared by all three would fail.
    const Case cases[] = {{{0, 1, 0}}, {{1, 0, 1}}, {{0, 0, 0}}, {{1, 1, 1}}};
    std::uint64_t seed = 100;
    for (const Case& c : cases) {
        DistinctTables();
        const Table before[] = {TricolorRed, TricolorGreen, TricolorBlue};
        TricolorDirection = c.directions;
        const std::vector<double> r = ReplayedDraws(machine(), ++seed, 4);
        ShiftTricolor();
        const Table* const after[] = {&TricolorRed, &TricolorGreen, &TricolorBlue};
        for (int t = 0; t < 3; ++t) {
            const int places = Below(r[t], 4) + 1;
            for (int i = 0; i < 256; ++i) {
                // With 3 places, direction 0 fills entry 254 from 257 % 256 = 1, and direction 1
                // fills entry 1 from 1 - 3 + 256 = 254. Adding 256 keeps the remainder from being
                // negative. The case's own directions are used because the shift may redraw
                // TricolorDirection.
                const int from =
                    c.directions[t] == 0 ? (i + places) % 256 : (i - places + 256) % 256;
                ASSERT_EQ((*after[t])[i], before[t][from])
                    << "table " << t << " direction " << int(c.directions[t]) << " places "
                    << places;
            }
        }
    }
}

TEST_F(PaletteShiftTest, OneDrawInAHundredRedrawsTheDirections) {
    // Search seeds whose fourth draw gives int(r x 100) = 1 and seeds where it does not.
    int redrawn = 0, kept = 0;
    for (std::uint64_t seed = 1; seed <= 3000 && (redrawn < 3 || kept < 3); ++seed) {
        const std::vector<double> r = ReplayedDraws(machine(), seed, 7);
        // A draw of 0.015 gives int(1.5) = 1 and redraws; 0.005 gives 0 and does not.
        const bool redraw = Below(r[3], 100) == 1;
        if (!redraw && kept >= 3) continue;
        DistinctTables();
        TricolorDirection = {0, 1, 0};
        ShiftTricolor();
        if (redraw) {
            const std::array<std::uint8_t, 3> expected = {
                static_cast<std::uint8_t>(r[4] < 0.5 ? 0 : 1),
                static_cast<std::uint8_t>(r[5] < 0.5 ? 0 : 1),
                static_cast<std::uint8_t>(r[6] < 0.5 ? 0 : 1)};
            EXPECT_EQ(TricolorDirection, expected) << "seed " << seed;
            ++redrawn;
        } else {
            EXPECT_EQ(TricolorDirection, (std::array<std::uint8_t, 3>{0, 1, 0})) << "seed " << seed;
            EXPECT_EQ(platform::Random(), r[4]) << "seed " << seed << ": no direction was drawn";
            ++kept;
        }
    }
    EXPECT_EQ(redrawn, 3);
    EXPECT_EQ(kept, 3);
}

// The start of the single hump in a table that holds 0, 1, ..., 63, 62, ..., 0 over 127
// entries (possibly wrapping past 255) and 0 elsewhere, or -1 if it holds anything else.
int HumpStart(const Table& table) {
    for (int s = 0; s < 256; ++s) {
        bool fits = true;
        for (int n = 0; n < 256 && fits; ++n) {
            // Rises to 63 at n = 63, falls from 62 at n = 64 to 0 at n = 126. The peak occurs
            // once, so at most one start can fit.
            const int expected = n <= 63 ? n : n <= 126 ? 126 - n : 0;
            fits = table[(s + n) % 256] == expected;
        }
        if (fits) return s;
    }
    return -1;
}

TEST_F(PaletteShiftTest, TricolorHumpsStayWholeThroughManyShifts) {
    Settings.Palette = "Tricolor";
    BuildTricolorPalette();
    bool some_hump_wrapped = false;
    for (int n = 0; n < 2000; ++n) {
        ShiftPalette();
        for (const Table* table : {&TricolorRed, &TricolorGreen, &TricolorBlue}) {
            const int start = HumpStart(*table);
            ASSERT_GE(start, 0) << "after shift " << n;
            // A hump covers 127 entries: from 129 it ends at 255, from 130 its last entry wraps to
            // 0. The build starts humps at 128 at the latest, so only shifting can bring one
            // across the end.
            some_hump_wrapped = some_hump_wrapped || start > 129;
        }
    }
    EXPECT_TRUE(some_hump_wrapped);
}

TEST_F(PaletteShiftTest, FirstTricolorShiftShowsThePaletteAsBuilt) {
    BuildTricolorPalette();
    // Copies are needed because the tables have already turned when the registers are compared.
    const Table red = TricolorRed, green = TricolorGreen, blue = TricolorBlue;
    ShiftTricolor();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Registers()[i], (platform::Colour{red[i], green[i], blue[i]})) << i;
}

}  // namespace
}  // namespace cs
