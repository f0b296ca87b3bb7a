// The cost of showing the machine's picture in a window, per refresh and without SDL: the
// comparison that skips an unchanged picture, the register lookup and the conversion to
// 32-bit pixels, for the graphics picture and for the text mode's 640 x 400 rendering. At
// 60 refreshes a second, a refresh that changed costs one lookup, one conversion and one
// Remember; one that did not, one SameAs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/presentation.h"
#include "platform/text_render.h"

namespace {

using platform::IndexedView;
using platform::Registers;

Registers SomeRegisters(unsigned seed) {
    std::mt19937 random(seed);
    Registers registers{};
    for (platform::Colour& c : registers) {
        c.red = static_cast<std::uint8_t>(random() % 64);
        c.green = static_cast<std::uint8_t>(random() % 64);
        c.blue = static_cast<std::uint8_t>(random() % 64);
    }
    return registers;
}

// Indices of no pattern at all, so that nothing in the conversion can profit from runs.
std::vector<std::uint8_t> SomeIndices(int width, int height) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    for (std::uint8_t& i : indices) i = static_cast<std::uint8_t>(random());
    return indices;
}

void BM_BuildPixelLookup(benchmark::State& state) {
    const Registers registers = SomeRegisters(1);
    const platform::PixelLayout layout;
    for (auto _ : state) {
        platform::PixelLookup lookup = platform::BuildPixelLookup(registers, layout);
        benchmark::DoNotOptimize(lookup);
    }
}
BENCHMARK(BM_BuildPixelLookup);

// Arguments: the picture's width and height (the graphics mode, the rendered text mode).
void BM_ConvertToPixels(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> indices = SomeIndices(width, height);
    const Registers registers = SomeRegisters(2);
    const IndexedView view{indices.data(), width, height, &registers};
    const platform::PixelLookup lookup = platform::BuildPixelLookup(registers, {});
    std::vector<std::uint32_t> pixels(indices.size());
    for (auto _ : state) {
        platform::ConvertToPixels(view, lookup, pixels.data(), width * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
}
BENCHMARK(BM_ConvertToPixels)->Args({320, 200})->Args({640, 400});

// What a refresh costs when the picture did change: lookup, conversion and remembering it.
void BM_ChangedRefresh(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> indices = SomeIndices(width, height);
    const Registers registers = SomeRegisters(3);
    const IndexedView view{indices.data(), width, height, &registers};
    std::vector<std::uint32_t> pixels(indices.size());
    platform::ShownState shown;
    for (auto _ : state) {
        if (!shown.SameAs(view)) {
            platform::ConvertToPixels(view, platform::BuildPixelLookup(registers, {}),
                                      pixels.data(), width * 4);
            shown.Remember(view);
        }
        shown.Forget();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChangedRefresh)->Args({320, 200})->Args({640, 400});

enum class Change { None, Register, LastPixel };

// SameAs on a picture equal to the remembered one (the whole comparison), with one register
// changed (decided by the registers), and with only the last pixel changed (the longest
// comparison that finds a change).
void BM_ShownStateSameAs(benchmark::State& state, Change change) {
    std::vector<std::uint8_t> indices = SomeIndices(320, 200);
    Registers registers = SomeRegisters(4);
    const IndexedView view{indices.data(), 320, 200, &registers};
    platform::ShownState shown;
    shown.Remember(view);
    if (change == Change::Register) registers[200].red ^= 1;
    if (change == Change::LastPixel) indices.back() ^= 1;
    for (auto _ : state) {
        bool same = shown.SameAs(view);
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK_CAPTURE(BM_ShownStateSameAs, Unchanged, Change::None);
BENCHMARK_CAPTURE(BM_ShownStateSameAs, RegisterChanged, Change::Register);
BENCHMARK_CAPTURE(BM_ShownStateSameAs, LastPixelChanged, Change::LastPixel);

void BM_ShownStateRemember(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> indices = SomeIndices(width, height);
    const Registers registers = SomeRegisters(5);
    const IndexedView view{indices.data(), width, height, &registers};
    platform::ShownState shown;
    for (auto _ : state) {
        shown.Remember(view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShownStateRemember)->Args({320, 200})->Args({640, 400});

// Rendering a full text screen into its 640 x 400 indices, done again whenever a cell changed.
void BM_RenderTextScreen(benchmark::State& state) {
    platform::HeadlessMachine machine;
    machine.SetTextMode();
    for (int row = 0; row < platform::kTextRows - 1; ++row) {
        machine.SetTextColour(static_cast<std::uint8_t>(8 + row % 8));
        machine.Write(
            "\u2551 Current pallete shift delay is-100LPS (Lines Drawn Per Shift) \u2551");
        machine.EndLine();
    }
    for (auto _ : state) {
        platform::ShownPicture text =
            platform::RenderTextScreen(machine.Text(), machine.RegisterValues());
        benchmark::DoNotOptimize(text.indices.data());
    }
}
BENCHMARK(BM_RenderTextScreen);

}  // namespace
