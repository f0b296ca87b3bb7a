#include "pattern/trig_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "pattern/reference_arithmetic.h"

namespace cs {
namespace {

using Real = long double;

class TrigTablesTest : public ::testing::Test {
  protected:
    // The indices that a lookup can read (0 to 6282), sorted by the magnitude of their
    // entries, smallest first. Entry 6283, never read, is left out: it holds sin 6.283, about
    // -0.000185, smaller than any entry that is read.
    static std::vector<int> ByMagnitude(const std::array<float, kTrigTableSize>& table) {
        std::vector<int> order(kTrigPeriod);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return std::fabs(table[a]) < std::fabs(table[b]); });
        return order;
    }
};

TEST_F(TrigTablesTest, SineTableIsZeroOnlyAtItsFirstEntry) {
    EXPECT_EQ(SinTable[0], 0.0f);
    const std::vector<int> order = ByMagnitude(SinTable);
    EXPECT_EQ(order[0], 0);
    // 3.142 lies just above pi and 3.141 just below it.
    EXPECT_EQ(order[1], 3142);
    EXPECT_NEAR(SinTable[3142], -0.000407, 0.0000005);
    EXPECT_EQ(order[2], 3141);
    EXPECT_NEAR(SinTable[3141], 0.000593, 0.0000005);
    EXPECT_EQ(order[3], 1);
    EXPECT_NEAR(SinTable[1], 0.001, 0.0000005);
}

TEST_F(TrigTablesTest, CosineTableIsNeverZero) {
    EXPECT_EQ(CosTable[0], 1.0f);
    const std::vector<int> order = ByMagnitude(CosTable);
    EXPECT_NE(CosTable[order[0]], 0.0f);
    EXPECT_EQ(order[0], 1571);
    EXPECT_NEAR(CosTable[1571], -0.000204, 0.0000005);
    EXPECT_EQ(order[1], 4712);
    EXPECT_NEAR(CosTable[4712], -0.000389, 0.0000005);
    EXPECT_EQ(order[2], 4713);
    EXPECT_NEAR(CosTable[4713], 0.000611, 0.0000005);
}

TEST_F(TrigTablesTest, EntriesAreSingleRoundingsOfTheFloatArgument) {
    // Entry 1000: the float nearest to 1 is 1 itself, so the entry is sin 1 and cos 1 to
    // single precision.
    EXPECT_EQ(SinTable[1000], 0.84147096f);
    EXPECT_EQ(CosTable[1000], 0.5403023f);
}

struct LookupCase {
    const char* argument;
    Real value;
    int index;
};

// The values are rounded to the 6-byte real on the way in, as the formulas' S and C do.
TEST_F(TrigTablesTest, LookupsQuantiseDownIgnoreTheSignAndRepeatEvery6283) {
    const LookupCase cases[] = {
        {"0", 0, 0},
        {"1.5", 1.5L, 1500},
        {"-1.5", -1.5L, 1500},
        {"0.000999", 0.000999L, 0},
        {"0.0019", 0.0019L, 1},
        // The 6-byte real nearest to 0.001 lies just below it.
        {"0.001", 0.001L, 0},
        {"6.2829", 6.2829L, 6282},
        {"6.283", 6.283L, 0},
        {"6.2845", 6.2845L, 1},
        {"1.5715", 1.5715L, 1571},
        // 7 / 10 rounds to just below 0.7, 1 / 5 to just above 0.2.
        {"7 / 10", 7.0L / 10, 699},
        {"1 / 5", 1.0L / 5, 200},
        {"-25536 / 2000", -25536.0L / 2000, 201},
        {"20.5, three turns on", 20.5L, 20500 - 3 * 6283},
    };
    for (const auto& c : cases) {
        const SixByteReal a = RoundToSixByteReal(c.value);
        EXPECT_EQ(TableIndex(a), c.index) << c.argument;
        EXPECT_EQ(TableSin(a), SinTable[c.index]) << c.argument;
        EXPECT_EQ(TableCos(a), CosTable[c.index]) << c.argument;
    }
    EXPECT_LT(RoundedToSixByteReal(0.001L) * 1000, 1.0L);
    EXPECT_LT(RoundedToSixByteReal(7.0L / 10), 0.7L);
    EXPECT_GT(RoundedToSixByteReal(1.0L / 5), 0.2L);
    EXPECT_NEAR(TableCos(RoundToSixByteReal(1.5715L)), -0.000204, 0.0000005);
    EXPECT_EQ(TableSin(RoundToSixByteReal(0.0L)), 0);
    EXPECT_EQ(TableCos(RoundToSixByteReal(0.0L)), 1);
}

// The integer shortcut of TableIndex against the lookup done as defined: widen, take the
// magnitude, multiply by the float 1000 in extended precision, truncate, reduce.
TEST_F(TrigTablesTest, IndexAgreesWithTheExtendedMultiplyOverRandomArguments) {
    std::mt19937_64 generator(99);
    std::uniform_real_distribution<double> magnitude(0, 40000);
    std::uniform_int_distribution<int> thousandths(0, 40000000);
    for (int i = 0; i < 200000; ++i) {
        Real v;
        switch (i % 3) {
            case 0:
                v = magnitude(generator);
                break;
            // Whole thousandths and their closest neighbours, where the rounding decides.
            case 1:
                v = static_cast<Real>(thousandths(generator)) / 1000;
                break;
            default:
                v = static_cast<Real>(thousandths(generator) % 7000) / 1000000;
                break;
        }
        if (generator() & 1) v = -v;
        ASSERT_EQ(TableIndex(RoundToSixByteReal(v)), reference::LookupIndex(v)) << v;
    }
}

TEST_F(TrigTablesTest, SineIsZeroOnlyAtIndexZero) {
    // [6283k, 6283k + 1) thousandths read index 0 again; binary fractions, so that no
    // rounding is involved: 18.849609375 is 18,849.609375 thousandths (k = 3).
    EXPECT_EQ(TableSin(RoundToSixByteReal(18.849609375L)), 0);
    EXPECT_EQ(TableSin(RoundToSixByteReal(-18.849609375L)), 0);
    EXPECT_EQ(TableSin(RoundToSixByteReal(18.8505859375L)), SinTable[1]);
    for (int i = 1; i < kTrigPeriod; ++i) ASSERT_NE(SinTable[i], 0.0f) << i;
}

}  // namespace
}  // namespace cs
