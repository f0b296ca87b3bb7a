#include "mirror/source_field.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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
    if (level <= 1) {
        // r * 0 and r * 1 for r below 1 have the whole part 0: the draws are made and the
        // arithmetic, the larger half of their cost, is left out.
        for (std::size_t n = 0; n < g_noise.size(); ++n) platform::Random();
        g_noise.fill(0);
        return;
    }
    for (std::uint8_t& noise : g_noise) noise = StaticNoise(platform::Random(), level);
}

std::span<std::uint8_t, kScreenHeight> ColumnOf(std::array<std::uint8_t, kScreenBytes>& field,
                                                int x) {
    return std::span<std::uint8_t, kScreenHeight>(
        &field[static_cast<std::size_t>(x) * kScreenHeight], kScreenHeight);
}

// One column, with the bar pixels set just before it is computed, as the work gets there.
void ComputeColumn(int x) {
    const auto bar = static_cast<std::uint8_t>(x);  // x mod 256
    PutPixel(x, 0, bar, Screen);
    PutPixel(x, 1, bar, Screen);
    PatternColumn(Settings.Pattern, x, ColumnOf(g_colours, x));
}

// Columns are handed out one at a time, left to right.
void ComputeColumns(std::atomic<int>& next_column) {
    for (int x = next_column++; x < kScreenWidth; x = next_column++) ComputeColumn(x);
}

// The columns from next_column on, on the calling thread and `helpers` more. The pattern
// formulas draw no random numbers, so the 64,000 draws can be made apart from the colours, in
// their order, and each pixel still gets the draw it would get in the interleaved order. That
// frees the columns to be computed in any order and on any thread; the calling thread makes
// the draws while the helpers start on the columns, and then joins them.
void DrawAndComputeColumns(std::atomic<int>& next_column, unsigned helpers) {
#if !CHROMASWIRLER_FIELD_THREADS
    (void)helpers;
    DrawStatic();
    ComputeColumns(next_column);
#else
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back([&next_column] { ComputeColumns(next_column); });
    DrawStatic();
    ComputeColumns(next_column);
#endif
}  // the helpers join here

void StoreField() {
    for (int x = 0; x < kScreenWidth; ++x) {
        const auto colours = ColumnOf(g_colours, x);
        const auto noise = ColumnOf(g_noise, x);
        for (int y = 0; y < kScreenHeight; ++y)
            PutPixel(x, y, WithStatic(colours[y], noise[y]), SourceField);
    }
}

void FinishField() {
    StoreField();
    if (Settings.Mirror > 3 && Settings.Mirror < 8) CopySurface(SourceField, DrawTarget);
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
    std::atomic<int> next_column{0};
    DrawAndComputeColumns(next_column, threads > 1 ? threads - 1 : 0);
    FinishField();
}

void ComputeSourceField() {
#if !CHROMASWIRLER_FIELD_THREADS
    ComputeSourceField(1);
#else
    // A thread costs tens of microseconds to start, more in a process that has just begun
    // (its stack is mapped and touched afresh) and on a busy machine, and the simplest fields
    // take less than a millisecond on one core: on every core they took three times as long
    // as on one. So the calling thread starts alone and times its first columns, and a helper
    // is brought in for each whole kWorkPerHelper that the columns left would take it, up to
    // one per core. (Half a millisecond measured best, against a quarter and a whole, in
    // fresh processes on a busy machine: pattern 39, 17 ms on one core, then takes 4.5.)
    using Clock = std::chrono::steady_clock;
    constexpr auto kSampleTime = std::chrono::microseconds(200);
    constexpr auto kWorkPerHelper = std::chrono::microseconds(500);
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    std::atomic<int> next_column{0};
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    int done = 0;
    while (done < kScreenWidth && elapsed < kSampleTime) {
        ComputeColumn(next_column++);
        ++done;
        elapsed = Clock::now() - start;
    }
    const auto left = elapsed * (kScreenWidth - done) / done;
    const auto worth = static_cast<unsigned>(left / kWorkPerHelper);
    DrawAndComputeColumns(next_column, std::min(worth, cores - 1));
    FinishField();
#endif
}

}  // namespace cs
