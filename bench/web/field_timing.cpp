// The time of each pattern's field in the WebAssembly build, on one thread as the page
// computes it: the best of five runs of all 64,000 colours per pattern, in milliseconds, and
// the slowest pattern. Run in a page by bench/web/page_bench.mjs, so that it is Chromium's
// engine that is measured; prints one line per pattern.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/screen_size.h"
#include "core/settings.h"
#include "pattern/pattern_formulas.h"
#include "pattern/trig_tables.h"

int main() {
    std::array<std::uint8_t, cs::kScreenHeight> column;
    unsigned sink = 0;
    double slowest = 0;
    int slowest_pattern = 0;
    double total = 0;
    for (int pattern = 0; pattern < cs::kPatternCount; ++pattern) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const double start = emscripten_get_now();
            for (int x = 0; x < cs::kScreenWidth; ++x) {
                cs::PatternColumn(static_cast<std::uint8_t>(pattern), x, column);
                sink += column[x % cs::kScreenHeight];
            }
            best = std::min(best, emscripten_get_now() - start);
        }
        std::printf("field %d %.2f ms\n", pattern, best);
        total += best;
        if (best > slowest) {
            slowest = best;
            slowest_pattern = pattern;
        }
    }
    std::printf("all 69 fields %.1f ms, slowest pattern %d %.2f ms (%u)\n", total, slowest_pattern,
                slowest, sink % 2);
    return 0;
}
