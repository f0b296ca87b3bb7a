// The time to compute one source field (64,000 pattern colours with their static draws) for
// each of the 69 patterns, and for all 69 in a row, on one core and on every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <thread>

#include "core/settings.h"
#include "mirror/source_field.h"
#include "pattern/arithmetic.h"
#include "pattern/pattern_formulas.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "video/surface.h"

namespace {

class FieldMachine {
  public:
    FieldMachine() {
        platform::Install(&machine_);
        machine_.Seed(1);
        cs::ResetSharedState();
        cs::SetDefaultSettings();
        cs::InitVideo();
        cs::AllocateDrawTarget();
        cs::AllocateSourceField();
    }
    ~FieldMachine() {
        cs::FreeDrawTarget();
        cs::FreeSourceField();
        platform::Install(nullptr);
    }

  private:
    platform::HeadlessMachine machine_;
};

unsigned AllCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Arguments: pattern, threads (0 for every core).
void BM_SourceField(benchmark::State& state) {
    FieldMachine machine;
    cs::Settings.Pattern = static_cast<std::uint8_t>(state.range(0));
    const unsigned threads = state.range(1) ? static_cast<unsigned>(state.range(1)) : AllCores();
    for (auto _ : state) {
        cs::ComputeSourceField(threads);
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_SourceField)
    ->ArgsProduct({benchmark::CreateDenseRange(0, cs::kPatternCount - 1, 1), {1, 0}})
    ->ArgNames({"pattern", "threads"})
    ->Unit(benchmark::kMillisecond);

void BM_AllPatterns(benchmark::State& state) {
    FieldMachine machine;
    const unsigned threads = state.range(0) ? static_cast<unsigned>(state.range(0)) : AllCores();
    for (auto _ : state) {
        for (int pattern = 0; pattern < cs::kPatternCount; ++pattern) {
            cs::Settings.Pattern = static_cast<std::uint8_t>(pattern);
            cs::ComputeSourceField(threads);
        }
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_AllPatterns)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
// The colours of all 69 fields on one thread in each arithmetic: the extended format of the
// x87, and the portable arithmetic of the page (and of any build that asks for it).
// Argument: 0 extended, 1 portable.
void BM_AllFieldsInArithmetic(benchmark::State& state) {
    FieldMachine machine;
    const cs::Arithmetic arithmetic =
        state.range(0) ? cs::Arithmetic::Portable : cs::Arithmetic::Extended;
    std::array<std::uint8_t, cs::kScreenHeight> column;
    for (auto _ : state) {
        for (int pattern = 0; pattern < cs::kPatternCount; ++pattern) {
            for (int x = 0; x < cs::kScreenWidth; ++x)
                cs::PatternColumn(arithmetic, static_cast<std::uint8_t>(pattern), x, column);
        }
        benchmark::DoNotOptimize(column);
    }
}
BENCHMARK(BM_AllFieldsInArithmetic)
    ->ArgName("portable")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
