#include "palette/palette_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "palette/replayed_draws.h"
#include "test_machine.h"
#include "video/colour_registers.h"

namespace cs {
namespace {

using testing::Below;
using testing::ReplayedDraws;

class PaletteTypesTest : public testing::MachineTest {
  protected:
    platform::Colour Register(int i) { return machine().RegisterValues()[i]; }
    static std::array<int, 3> Components(platform::Colour c) { return {c.red, c.green, c.blue}; }
};

// One step of a walk from `from` towards `to`.
int StepTowards(int from, int to) {
    return from < to ? from + 1 : from > to ? from - 1 : from;
}

TEST_F(PaletteTypesTest, SetAllColoursGivesEveryRegisterTheColour) {
    for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 1, 2, 3);
    SetAllColours(0, 0, 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(Register(i), (platform::Colour{0, 0, 0})) << i;
}

TEST_F(PaletteTypesTest, SimpleWalksBySingleStepsAndNeverReachesFullIntensity) {
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        machine().Seed(seed);
        BuildSimplePalette();
        for (int k = 0; k < 256; ++k) {
            for (int c : Components(Register(k)))
                ASSERT_LE(c, 62) << "seed " << seed << " reg " << k;
            if (k == 255) continue;
            const auto here = Components(Register(k));
            const auto next = Components(Register(k + 1));
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(std::abs(next[c] - here[c]), 1) << "seed " << seed << " reg " << k;
        }
    }
}

TEST_F(PaletteTypesTest, SimpleRegisterZeroIsTheFirstStepFromTheStartColour) {
    // The six first draws interleave: working red, target red, working green, ...
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const std::vector<double> r = ReplayedDraws(machine(), seed, 6);
        BuildSimplePalette();
        const auto reg0 = Components(Register(0));
        for (int c = 0; c < 3; ++c) {
            const int working = Below(r[2 * c], 63);
            const int target = Below(r[2 * c + 1], 63);
            EXPECT_EQ(reg0[c], StepTowards(working, target)) << "seed " << seed << " comp " << c;
        }
    }
}

TEST_F(PaletteTypesTest, SimpleEndHeadsBackTowardsRegisterZero) {
    // The last target drawn (at register 190 at the latest) is at most 62 steps away, so it is
    // reached by register 252; from then on every target is register 0's colour.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        machine().Seed(seed);
        BuildSimplePalette();
        const auto home = Components(Register(0));
        for (int k = 253; k <= 255; ++k) {
            const auto before = Components(Register(k - 1));
            const auto here = Components(Register(k));
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(here[c], StepTowards(before[c], home[c]))
                    << "seed " << seed << " reg " << k << " comp " << c;
        }
    }
}

TEST_F(PaletteTypesTest, SimpleFollowsEveryDrawnTargetAndFromRegister191HeadsForRegisterZero) {
    // The walk replayed from the draws: a target reached at register 190 or before is replaced
    // by three fresh draws, red, green, blue; one reached later by register 0's colour.
    int reached_at_190 = 0;
    int reached_at_191 = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        const std::vector<double> r = ReplayedDraws(machine(), seed, 6 + 3 * 191);
        BuildSimplePalette();
        std::size_t next = 0;
        std::array<int, 3> working{}, target{};
        for (int c = 0; c < 3; ++c) {
            working[c] = Below(r[next++], 63);
            target[c] = Below(r[next++], 63);
        }
        for (int k = 0; k < 256; ++k) {
            for (int c = 0; c < 3; ++c) working[c] = StepTowards(working[c], target[c]);
            if (working == target) {
                reached_at_190 += k == 190;
                reached_at_191 += k == 191;
                if (k <= 190) {
                    for (int& t : target) t = Below(r[next++], 63);
                } else {
                    target = Components(Register(0));
                }
            }
            ASSERT_EQ(Components(Register(k)), working) << "seed " << seed << " reg " << k;
        }
    }
    // Targets were reached on both sides of the turn, so both rules were checked there.
    EXPECT_GT(reached_at_190, 0);
    EXPECT_GT(reached_at_191, 0);
}

// The value the hump has at its n-th entry (n from 0 to 126).
int Hump(int n) {
    return n <= 63 ? n : 126 - n;
}

TEST_F(PaletteTypesTest, TricolorHoldsOneHumpPerTableWhereTheDrawsPutIt) {
    const std::array<std::uint8_t, 256>* const tables[] = {&TricolorRed, &TricolorGreen,
                                                           &TricolorBlue};
    const int multipliers[] = {127, 129, 129};
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const std::vector<double> r = ReplayedDraws(machine(), seed, 6);
        TricolorRed.fill(9);
        TricolorGreen.fill(9);
        TricolorBlue.fill(9);
        BuildTricolorPalette();
        for (int t = 0; t < 3; ++t) {
            const int start = Below(r[t], multipliers[t]);
            for (int i = 0; i < 256; ++i) {
                const int n = i - start;
                const int expected = n >= 0 && n <= 126 ? Hump(n) : 0;
                ASSERT_EQ((*tables[t])[i], expected)
                    << "seed " << seed << " table " << t << " i " << i;
            }
            EXPECT_EQ(TricolorDirection[t], r[3 + t] < 0.5 ? 0 : 1) << "seed " << seed;
        }
    }
}

TEST_F(PaletteTypesTest, TricolorBuildWritesNoRegister) {
    for (int i = 0; i < 256; ++i)
        SetColour(static_cast<std::uint8_t>(i), i & 63, (i >> 2) & 63, (i * 5) & 63);
    const platform::Registers before = machine().RegisterValues();
    BuildTricolorPalette();
    EXPECT_EQ(machine().RegisterValues(), before);
}

// The bars as the draws describe them: five draws per bar (width, red, green, blue, gap).
struct Bar {
    int start;
    int length;
    platform::Colour colour;
};

std::vector<Bar> BarsFromDraws(const std::vector<double>& r) {
    std::vector<Bar> bars;
    std::size_t next = 0;
    int p = 0;
    for (;;) {
        const int w = Below(r.at(next++), 7);
        Bar bar{p, w + 3, {}};
        bar.colour.red = static_cast<std::uint8_t>(Below(r.at(next++), 64));
        bar.colour.green = static_cast<std::uint8_t>(Below(r.at(next++), 64));
        bar.colour.blue = static_cast<std::uint8_t>(Below(r.at(next++), 64));
        bars.push_back(bar);
        p = std::min(p + w + Below(r.at(next++), 60), 255);
        if (p == 255) return bars;
        ++p;
    }
}

TEST_F(PaletteTypesTest, BarsLieWhereTheDrawsPutThemAndWrapPastRegister255) {
    int wrapping_builds = 0;
    int builds_with_black = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        // Each bar moves p on by at least one place, so there are 256 bars at most.
        const std::vector<Bar> bars = BarsFromDraws(ReplayedDraws(machine(), seed, 5 * 256));
        machine().Seed(seed);
        for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 7, 7, 7);
        BuildBarsPalette();
        bool wrapped = false;
        bool black = false;
        for (int k = 0; k < 256; ++k) {
            // The last bar that covers register k decides its colour; none leaves it black.
            platform::Colour expected{0, 0, 0};
            bool covered = false;
            for (const Bar& bar : bars) {
                for (int n = 0; n < bar.length; ++n) {
                    if ((bar.start + n) % 256 != k) continue;
                    expected = bar.colour;
                    covered = true;
                    wrapped = wrapped || bar.start + n > 255;
                }
            }
            black = black || !covered;
            ASSERT_EQ(Register(k), expected) << "seed " << seed << " register " << k;
        }
        wrapping_builds += wrapped;
        builds_with_black += black;
    }
    // Both cases occur among these seeds, so both were checked.
    EXPECT_GT(wrapping_builds, 0);
    EXPECT_GT(builds_with_black, 0);
}

}  // namespace
}  // namespace cs
