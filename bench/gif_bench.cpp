// The cost of recording: encoding one frame of the display into the GIF (the goal is well
// under a millisecond, next to the 20 ms a frame lasts at the GIF's 50 frames a second), in the
// exact 320 x 200 form and in the 640 x 480 one, and what the main thread pays per frame to
// hand a frame to the recorder. The counter bytes_per_frame is the size a frame adds to a file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "export/encoder_thread.h"
#include "export/gif_writer.h"
#include "mirror/mirror_window.h"
#include "mirror/source_field.h"
#include "palette/palette_types.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "shell/program_run.h"
#include "video/surface.h"

namespace {

struct ShownFrame {
    std::vector<std::uint8_t> indices;
    platform::Registers registers;
};

struct Display {
    int pattern;
    int mirror;
    const char* res;
    const char* palette;
};

// Frames as the display cycle shows them: the pattern's field, the mirror figure drawn from
// its moving window, the registers after the palette shifts.
std::vector<ShownFrame> DisplayFrames(const Display& display, int count) {
    platform::HeadlessMachine machine;
    platform::Install(&machine);
    machine.Seed(3);
    cs::ResetSharedState();
    cs::InitVideo();
    cs::SetDefaultSettings();
    cs::FillColumnToRow();
    cs::PatternEnabled.fill(1);
    cs::Settings.Pattern = static_cast<std::uint8_t>(display.pattern);
    cs::Settings.Mirror = static_cast<std::uint8_t>(display.mirror);
    cs::Settings.Res = display.res;
    cs::Settings.Palette = display.palette;
    cs::SetAllColours(0, 0, 0);
    if (cs::Settings.Palette == "Tricolor") cs::BuildTricolorPalette();
    if (cs::Settings.Palette == "Bars") cs::BuildBarsPalette();
    if (cs::Settings.Palette == "Simple") cs::BuildSimplePalette();
    cs::AllocateDrawTarget();
    cs::AllocateSourceField();
    cs::FillSurface(cs::DrawTarget, 0);
    cs::FillSurface(cs::SourceField, 0);
    cs::ComputeSourceField();
    cs::StartMirrorWindow();
    std::vector<ShownFrame> frames;
    for (int f = 0; f < count; ++f) {
        cs::DrawMirrorFrame();
        cs::CopySurface(cs::DrawTarget, cs::Screen);
        frames.push_back({std::vector<std::uint8_t>(machine.PictureBytes().begin(),
                                                    machine.PictureBytes().end()),
                          machine.RegisterValues()});
    }
    cs::FreeDrawTarget();
    cs::FreeSourceField();
    platform::Install(nullptr);
    return frames;
}

void BM_EncodeGifFrame(benchmark::State& state, Display display, int scale) {
    const std::vector<ShownFrame> frames = DisplayFrames(display, 32);
    std::size_t bytes = 0;
    cs::GifWriter writer(
        [&bytes](const std::uint8_t*, std::size_t count) {
            bytes += count;
            return true;
        },
        scale == 0 ? cs::GifShape::Exact() : cs::GifShape::FourThree(scale));
    writer.Begin();
    const std::size_t header = bytes;
    std::size_t f = 0;
    for (auto _ : state) {
        const ShownFrame& frame = frames[f++ % frames.size()];
        writer.AddFrame(frame.indices.data(), frame.registers, 2);
    }
    writer.Finish();
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes - header) / static_cast<double>(state.iterations());
}

// Pattern, mirror mode, resolution, palette: a smooth field, a busy one, static, mode 9 (the
// whole field), a Simple palette of random colours.
BENCHMARK_CAPTURE(BM_EncodeGifFrame, pattern0_mirror1_high_tricolor,
                  Display{0, 1, "High", "Tricolor"}, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EncodeGifFrame, pattern17_mirror2_high_tricolor,
                  Display{17, 2, "High", "Tricolor"}, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EncodeGifFrame, pattern40_mirror8_low_bars, Display{40, 8, "Low", "Bars"}, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EncodeGifFrame, pattern5_mirror9_simple, Display{5, 9, "High", "Simple"}, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EncodeGifFrame, pattern17_mirror2_high_tricolor_640x480,
                  Display{17, 2, "High", "Tricolor"}, 2)
    ->Unit(benchmark::kMicrosecond);

// What FrameShown costs the display: the timing and the copy into the encoder's queue, timed
// alone, with the encoder given time to catch up between frames.
void BM_HandFrameToRecorder(benchmark::State& state) {
    const std::vector<ShownFrame> frames = DisplayFrames({17, 2, "High", "Tricolor"}, 8);
    cs::EncoderThread recorder(
        cs::MakeGifEncoder([](const std::uint8_t*, std::size_t) { return true; }, {}), {});
    std::uint64_t clock = 0;
    std::size_t f = 0;
    for (auto _ : state) {
        const ShownFrame& frame = frames[f++ % frames.size()];
        const auto start = std::chrono::steady_clock::now();
        recorder.FrameShown(frame.indices.data(), frame.registers, clock);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        clock += 20000;
        while (recorder.FramesWritten() + 1 < f) std::this_thread::yield();
    }
}
BENCHMARK(BM_HandFrameToRecorder)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same behind a disk that takes 50 ms a write: once the queue is full, frames are
// dropped, and the display still pays no more than for one frame.
void BM_HandFrameToRecorderBehindASlowDisk(benchmark::State& state) {
    const std::vector<ShownFrame> frames = DisplayFrames({17, 2, "High", "Tricolor"}, 8);
    cs::EncoderThreadOptions options;
    options.wait_when_behind = false;
    cs::EncoderThread recorder(cs::MakeGifEncoder(
                                   [](const std::uint8_t*, std::size_t) {
                                       std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                       return true;
                                   },
                                   cs::GifShape::Exact()),
                               options);
    std::uint64_t clock = 0;
    std::size_t f = 0;
    for (auto _ : state) {
        const ShownFrame& frame = frames[f++ % frames.size()];
        recorder.FrameShown(frame.indices.data(), frame.registers, clock);
        clock += 20000;
    }
    state.counters["dropped"] = static_cast<double>(recorder.FramesDroppedBehind());
}
BENCHMARK(BM_HandFrameToRecorderBehindASlowDisk)->Unit(benchmark::kMicrosecond);

// A headless run of 600 frames (Pattern 35, mirror mode 2, 60 frames a second on its
// virtual clock), with and without --gif: the wall time is all computing and encoding, and
// the counter frames_per_second is the display's frames per second of it.
void BM_HeadlessRun600Frames(benchmark::State& state, bool record) {
    const std::string path = "/tmp/chromaswirler_bench_recording.gif";
    for (auto _ : state) {
        platform::HeadlessOptions options;
        options.machine.frame_limit = 600;
        options.machine.seed = 3;
        platform::HeadlessMachine machine(options);
        platform::Install(&machine);
        cs::ResetSharedState();
        cs::RunRequest request;
        request.options = {"Pattern:35", "Mirror:2", "Quotes:Off"};
        if (record) request.recordings.push_back({path, {}});
        platform::StringOut out;
        platform::StringOut err;
        cs::RunProgram(request, out, err);
        platform::Install(nullptr);
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
BENCHMARK_CAPTURE(BM_HeadlessRun600Frames, plain, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_HeadlessRun600Frames, recording, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
