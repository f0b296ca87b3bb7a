#include "mirror/source_field.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <thread>
#include <vector>

#include "pattern/pattern_formulas.h"
#include "platform/services.h"
#include "shell/settings.h"
#include "video/surface.h"

namespace cs {

namespace {

// The static of every pixel in the order of the draws: column by column, top to bottom.
std::array<std::uint8_t, kSurfaceBytes> g_noise;

void DrawStatic() {
    const std::uint8_t level = Settings.Static;
    // One draw per pixel whatever the level, so that the generator moves on by 64,000 draws
    // in every display cycle.
    for (std::uint8_t& noise : g_noise) noise = StaticNoise(platform::Random(), level);
}

// Columns are handed out one at a time, left to right. The bar pixels of a column are set
// just before the column is computed, as the work gets there.
void ComputeColumns(std::atomic<int>& next_column) {
    std::array<std::uint8_t, kFieldRows> colours;
    const std::uint8_t pattern = Settings.Pattern;
    for (int x = next_column++; x < kFieldColumns; x = next_column++) {
        const auto bar = static_cast<std::uint8_t>(x);  // x mod 256
        PutPixel(x, 0, bar, Screen);
        PutPixel(x, 1, bar, Screen);
        PatternColumn(pattern, x, colours);
        const std::uint8_t* noise = &g_noise[static_cast<std::size_t>(x) * kFieldRows];
        for (int y = 0; y < kFieldRows; ++y)
            PutPixel(x, y, WithStatic(colours[y], noise[y]), SourceField);
    }
}

}  // namespace

std::uint8_t StaticNoise(double r, std::uint8_t level) {
    // In the extended format the product of a 53-bit r and an 8-bit level is exact, so it
    // never rounds up to the next whole number (or to `level` itself) as a double might.
    return static_cast<std::uint8_t>(static_cast<long double>(r) * level);
}

void ComputeSourceField(unsigned threads) {
    // The pattern formulas draw no random numbers, so drawing all the static first gives
    // every pixel the draw it would get in the interleaved order, and frees the columns to
    // be computed in any order and on any thread.
    DrawStatic();
    std::atomic<int> next_column{0};
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back([&next_column] { ComputeColumns(next_column); });
        ComputeColumns(next_column);
    }  // the helpers join here
    if (Settings.Mirror > 3 && Settings.Mirror < 8) CopySurface(SourceField, DrawTarget);
}

void ComputeSourceField() {
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    ComputeSourceField(cores);
}

}  // namespace cs
