// The cost of one palette shift of each type: the display cycle makes one before every
// LPS-th line, so at LPS 1 a frame of mode 1 at "High" makes 160 of them.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "palette/palette_shift.h"
#include "palette/palette_types.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "video/surface.h"

namespace {

// Times single palette operations on a headless machine that has one palette loaded. Both
// benchmarks construct the machine ahead of the timed loop, so the setup is not counted. Shifts
// then follow one another with no rebuild between them, while the builders are called through a
// function pointer.
class PaletteMachine {
  public:
    explicit PaletteMachine(const char* palette) {
        platform::Install(&machine_);
        machine_.Seed(1);
        cs::ResetSharedState();
        cs::SetDefaultSettings();
        cs::InitVideo();
        cs::Settings.Palette = palette;
        cs::SetAllColours(0, 0, 0);
        if (cs::Settings.Palette == "Simple") cs::BuildSimplePalette();
        if (cs::Settings.Palette == "Tricolor") cs::BuildTricolorPalette();
        if (cs::Settings.Palette == "Bars") cs::BuildBarsPalette();
    }
    // The body runs before machine_ is destroyed, so the platform lets go of the pointer while the
    // object still exists.
    ~PaletteMachine() { platform::Install(nullptr); }

  private:
    platform::HeadlessMachine machine_;
};

void BM_ShiftPalette(benchmark::State& state, const char* palette) {
    PaletteMachine machine(palette);
    for (auto _ : state) {
        cs::ShiftPalette();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_ShiftPalette, Simple, "Simple");
BENCHMARK_CAPTURE(BM_ShiftPalette, Tricolor, "Tricolor");
BENCHMARK_CAPTURE(BM_ShiftPalette, Bars, "Bars");

void BM_BuildPalette(benchmark::State& state, void (*build)()) {
    // Settings.Palette stays "Tricolor" for all three builders: the pointer chooses what is built,
    // not the setting.
    PaletteMachine machine("Tricolor");
    for (auto _ : state) {
        build();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_BuildPalette, Simple, cs::BuildSimplePalette);
BENCHMARK_CAPTURE(BM_BuildPalette, Tricolor, cs::BuildTricolorPalette);
BENCHMARK_CAPTURE(BM_BuildPalette, Bars, cs::BuildBarsPalette);

}  // namespace
