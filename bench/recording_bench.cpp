// The recording formats side by side on the same frames: the cost of encoding a frame and the
// bytes a clip takes, for the GIF (giflib), lossless WebP (method 0, a window's, and method 2,
// headless) and H.264 MP4 (veryfast on one thread, a window's; medium on four, headless).
// The frames are those of real headless runs, collected as the display showed them, with
// their times:
//   clip A: --seed 3 --fps 25 --frames 250 Pattern:35 Mirror:2 Res:Low (smooth, 10 s)
//   clip D: --seed 3 --fps 25 --frames 250 Pattern:25 Res:High (busy, 10 s)
// Counters: ms_per_frame (the process's CPU per frame, every encoder thread included) and
// bytes (the whole file). Run with --benchmark_filter=Recording.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "export/cgif_encoder.h"
#include "export/file_recording.h"
#include "platform/frame_capture.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "shell/program_run.h"

namespace {

struct TimedFrame {
    platform::PictureMemory indices;
    platform::Registers registers;
    std::uint64_t at_us;
};

// Keeps every frame the display shows, with the machine's clock.
class FrameCollector final : public platform::FrameObserver {
  public:
    void FrameShown(const platform::PictureMemory& picture,
                    const platform::Registers& registers) override {
        frames.push_back({picture, registers, platform::ClockMicroseconds()});
    }
    void FramesEnded() override {}
    std::vector<TimedFrame> frames;
};

const std::vector<TimedFrame>& Clip(char clip) {
    static std::vector<TimedFrame> clips[2];
    std::vector<TimedFrame>& frames = clips[clip == 'A' ? 0 : 1];
    if (!frames.empty()) return frames;
    platform::HeadlessOptions options;
    options.machine.frame_limit = 250;
    options.machine.seed = 3;
    options.machine.fps = 25;
    platform::HeadlessMachine machine(options);
    platform::Install(&machine);
    cs::ResetSharedState();
    FrameCollector collector;
    platform::AddFrameObserver(&collector);
    cs::RunRequest request;
    request.options =
        clip == 'A' ? std::vector<std::string>{"Pattern:35", "Mirror:2", "Res:Low", "Quotes:Off"}
                    : std::vector<std::string>{"Pattern:25", "Res:High", "Quotes:Off"};
    platform::StringOut out;
    platform::StringOut err;
    cs::RunProgram(request, out, err);
    platform::RemoveFrameObserver(&collector);
    platform::Install(nullptr);
    frames = std::move(collector.frames);
    return frames;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Encodes the whole clip once per iteration, on this thread (the encoder's own threads, the
// MP4's headless four, included in the CPU time).
void BM_Recording(benchmark::State& state, char clip, cs::RecordingFormat format, bool keep_pace,
                  bool cgif = false) {
    const std::vector<TimedFrame>& frames = Clip(clip);
    cs::RecordingOptions options;
    options.format = format;
    options.keep_pace = keep_pace;
    options.fps = 25;
    std::size_t bytes = 0;
    double cpu = 0;
    for (auto _ : state) {
        bytes = 0;
        const double start = ProcessSeconds();
        std::string error;
        const cs::ByteSink sink = [&bytes](const std::uint8_t*, std::size_t count) {
            bytes += count;
            return true;
        };
        auto encoder = cgif ? cs::MakeCgifEncoder(sink, options.gif_shape, error)
                            : cs::MakeEncoder(options, sink, error);
        if (!encoder) {
            state.SkipWithError(error.c_str());
            return;
        }
        cs::FrameTiming timing(encoder->Time());
        encoder->Begin();
        // Each frame is written once the next one's place is known, as the recorder does.
        std::optional<cs::FrameTiming::Placement> held;
        const TimedFrame* held_frame = nullptr;
        for (const TimedFrame& frame : frames) {
            const auto placed = timing.FrameShown(frame.at_us);
            if (held && !placed.replaces_last) {
                encoder->AddFrame(held_frame->indices.data(), held_frame->registers, held->at,
                                  placed.at);
            }
            held = placed;
            held_frame = &frame;
        }
        const auto end = timing.End(frames.back().at_us);
        encoder->AddFrame(held_frame->indices.data(), held_frame->registers, held->at,
                          end.value_or(held->at + 1));
        encoder->Finish();
        cpu += ProcessSeconds() - start;
    }
    state.counters["ms_per_frame"] =
        1000 * cpu / static_cast<double>(state.iterations()) / static_cast<double>(frames.size());
    state.counters["bytes"] = static_cast<double>(bytes);
}

using F = cs::RecordingFormat;
BENCHMARK_CAPTURE(BM_Recording, A_gif, 'A', F::Gif, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, A_gif_cgif, 'A', F::Gif, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, A_webp_method0_window, 'A', F::WebP, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, A_webp_method2_headless, 'A', F::WebP, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, A_mp4_veryfast_window, 'A', F::Mp4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, A_mp4_medium_headless, 'A', F::Mp4, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Recording, D_gif, 'D', F::Gif, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, D_gif_cgif, 'D', F::Gif, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, D_webp_method0_window, 'D', F::WebP, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, D_webp_method2_headless, 'D', F::WebP, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, D_mp4_veryfast_window, 'D', F::Mp4, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Recording, D_mp4_medium_headless, 'D', F::Mp4, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
