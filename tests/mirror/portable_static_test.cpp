// The static added to the source field, by the portable arithmetic against the extended
// format that defines it, for every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "mirror/source_field.h"
#include "pattern/arithmetic.h"

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT

namespace cs {
namespace {

// The static: for every level, the reals right at and around every whole number k / level
// that the product crosses, and a long run of the generator's draws.
TEST(PortableArithmetic, AddsTheSameStaticAtEveryLevel) {
    long compared = 0;
    for (int level = 0; level < 256; ++level) {
        const auto l = static_cast<std::uint8_t>(level);
        for (int k = 1; k < std::max(level, 1); ++k) {
            double r = static_cast<double>(k) / level;
            for (int step = 0; step < 4; ++step) r = std::nextafter(r, 0.0);
            for (int step = 0; step < 9; ++step, r = std::nextafter(r, 1.0)) {
                ASSERT_EQ(StaticNoise(Arithmetic::Portable, r, l),
                          StaticNoise(Arithmetic::Extended, r, l))
                    << "r = " << r << ", level " << level;
                ++compared;
            }
        }
        for (const double r : {0.0, 0x1p-1074, 0x1p-60, 0.5, std::nextafter(1.0, 0.0)}) {
            ASSERT_EQ(StaticNoise(Arithmetic::Portable, r, l),
                      StaticNoise(Arithmetic::Extended, r, l))
                << "r = " << r << ", level " << level;
        }
    }
    std::mt19937_64 generator(11);
    for (int i = 0; i < 1'000'000; ++i) {
        const double r = static_cast<double>(generator() >> 11) * 0x1.0p-53;
        const auto level = static_cast<std::uint8_t>(i);
        ASSERT_EQ(StaticNoise(Arithmetic::Portable, r, level),
                  StaticNoise(Arithmetic::Extended, r, level));
    }
    EXPECT_GT(compared, 250'000);
    // By hand: the double nearest to 0.7 lies below it, 0.7 * 10 is still below 7.
    EXPECT_EQ(StaticNoise(Arithmetic::Portable, 0.7, 10), 6);
    EXPECT_EQ(StaticNoise(Arithmetic::Portable, std::nextafter(1.0, 0.0), 255), 254);
}

}  // namespace
}  // namespace cs

#endif
