#include "mirror/source_field.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <vector>

// WebAssembly in a page runs without threads (they would need the page served with
// cross-origin isolation headers): there the field is computed in the calling thread alone.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define CHROMASWIRLER_FIELD_THREADS 0
#else
#define CHROMASWIRLER_FIELD_THREADS 1
#include <thread>
#endif

#include "core/settings.h"
#include "pattern/pattern_formulas.h"
#include "pattern/portable_functions.h"
#include "pattern/six_byte_real.h"
#include "platform/services.h"
#include "video/surface.h"

namespace cs {

namespace {

// The static and the pattern colour of every pixel, column by column and top to bottom: the
// order of the draws, and one unbroken run of bytes per column, so that threads computing
// neighbouring columns do not write into the same cache lines (as they would in the surface,
// where the pixels of a row lie side by side).
std::array<std::uint8_t, kScreenBytes> g_noise;
std::array<std::uint8_t, kScreenBytes> g_colours;

void DrawStatic() {
    const std::uint8_t level = Settings.Static;
    // One draw per pixel whatever the level, so that the generator moves on by 64,000 draws
    // in every display cycle.
    for (std::uint8_t& noise : g_noise) noise = StaticNoise(platform::Random(), level);
}

std::span<std::uint8_t, kScreenHeight> ColumnOf(std::array<std::uint8_t, kScreenBytes>& field,
                                                int x) {
    return std::span<std::uint8_t, kScreenHeight>(
        &field[static_cast<std::size_t>(x) * kScreenHeight], kScreenHeight);
}

// Columns are handed out one at a time, left to right. The bar pixels of a column are set
// just before the column is computed, as the work gets there.
void ComputeColumns(std::atomic<int>& next_column) {
    const std::uint8_t pattern = Settings.Pattern;
    for (int x = next_column++; x < kScreenWidth; x = next_column++) {
        const auto bar = static_cast<std::uint8_t>(x);  // x mod 256
        PutPixel(x, 0, bar, Screen);
        PutPixel(x, 1, bar, Screen);
        PatternColumn(pattern, x, ColumnOf(g_colours, x));
    }
}

void StoreField() {
    for (int x = 0; x < kScreenWidth; ++x) {
        const auto colours = ColumnOf(g_colours, x);
        const auto noise = ColumnOf(g_noise, x);
        for (int y = 0; y < kScreenHeight; ++y)
            PutPixel(x, y, WithStatic(colours[y], noise[y]), SourceField);
    }
}

}  // namespace

std::uint8_t StaticNoise(Arithmetic arithmetic, double r, std::uint8_t level) {
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    // In the extended format the product of a 53-bit r and an 8-bit level is exact, so it
    // never rounds up to the next whole number (or to `level` itself) as a double might.
    if (arithmetic == Arithmetic::Extended)
        return static_cast<std::uint8_t>(TruncateToInt64(static_cast<long double>(r) * level));
#endif
    (void)arithmetic;
    return WholePartOfProduct(r, level);
}

std::uint8_t StaticNoise(double r, std::uint8_t level) {
    return StaticNoise(kPictureArithmetic, r, level);
}

void ComputeSourceField(unsigned threads) {
    // The pattern formulas draw no random numbers, so the 64,000 draws can be made apart from
    // the colours, in their order, and each pixel still gets the draw it would get in the
    // interleaved order. That frees the columns to be computed in any order and on any
    // thread; the calling thread makes the draws while the helpers start on the columns, and
    // then joins them.
    std::atomic<int> next_column{0};
#if !CHROMASWIRLER_FIELD_THREADS
    (void)threads;
    DrawStatic();
    ComputeColumns(next_column);
#else
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back([&next_column] { ComputeColumns(next_column); });
        DrawStatic();
        ComputeColumns(next_column);
    }  // the helpers join here
#endif
    StoreField();
    if (Settings.Mirror > 3 && Settings.Mirror < 8) CopySurface(SourceField, DrawTarget);
}

void ComputeSourceField() {
#if CHROMASWIRLER_FIELD_THREADS
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    ComputeSourceField(cores);
#else
    ComputeSourceField(1);
#endif
}

}  // namespace cs
