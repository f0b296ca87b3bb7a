// The cost of drawing one frame into DrawTarget for each of the seventeen mirror figures and
// for mode 9, with Delay 0. The display cycle runs for hours as a screensaver, so a frame
// should cost little next to the 16.7 ms between two frames at 60 a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/settings.h"
#include "mirror/mirror_figures.h"
#include "mirror/mirror_window.h"
#include "palette/palette_types.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "video/surface.h"

namespace {

// A headless machine with the settings and surfaces of a running display cycle and a source
// field in which every pixel differs from its neighbours.
class DrawingMachine {
  public:
    DrawingMachine(int mirror, const std::string& res) {
        platform::Install(&machine_);
        machine_.Seed(1);
        cs::ResetSharedState();
        cs::SetDefaultSettings();
        cs::FillColumnToRow();
        cs::InitVideo();
        cs::Settings.Mirror = static_cast<std::uint8_t>(mirror);
        cs::Settings.Res = res;
        cs::BuildTricolorPalette();
        cs::AllocateDrawTarget();
        cs::AllocateSourceField();
        for (int y = 0; y < cs::kScreenHeight; ++y)
            for (int x = 0; x < cs::kScreenWidth; ++x)
                cs::PutPixel(x, y, static_cast<std::uint8_t>(x * 3 + y * 7), cs::SourceField);
        cs::FillSurface(cs::DrawTarget, 0);
        cs::StartMirrorWindow();
    }
    ~DrawingMachine() {
        cs::FreeDrawTarget();
        cs::FreeSourceField();
        platform::Install(nullptr);
    }

  private:
    platform::HeadlessMachine machine_;
};

// Where each figure is drawn: its mode and a resolution that chooses it.
struct FigureSetting {
    int mirror;
    const char* res;
};

void BM_DrawMirrorFrame(benchmark::State& state, FigureSetting setting) {
    DrawingMachine machine(setting.mirror, setting.res);
    for (auto _ : state) {
        cs::DrawMirrorFrame();
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 1_High, FigureSetting{1, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 1_Medium, FigureSetting{1, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 1_Low, FigureSetting{1, "Low"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 2_High, FigureSetting{2, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 2_Medium_Low, FigureSetting{2, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 3_High, FigureSetting{3, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 3_Medium_Low, FigureSetting{3, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 4_High, FigureSetting{4, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 4_Medium_Low, FigureSetting{4, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 5_High, FigureSetting{5, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 5_Medium_Low, FigureSetting{5, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 6_High, FigureSetting{6, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 6_Medium_Low, FigureSetting{6, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 7, FigureSetting{7, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 8_High, FigureSetting{8, "High"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 8_Medium, FigureSetting{8, "Medium"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 8_Low, FigureSetting{8, "Low"});
BENCHMARK_CAPTURE(BM_DrawMirrorFrame, 9, FigureSetting{9, "High"});

}  // namespace
