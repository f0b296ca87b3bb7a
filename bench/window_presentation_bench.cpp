// A refresh's presentation at three window sizes (640x480, 1280x960, 1920x1080: a whole
// multiple, a whole multiple, 4.5 times wide), both pictures, in memory without a window:
// our scaler writing the picture once into 32-bit pixels, against what SDL's software
// renderer does for the same refresh (convert into a streaming texture, clear the target,
// stretch the texture onto it). Neither counts the X server's copy to the screen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"

namespace {

using platform::IndexedView;

struct Picture {
    std::vector<std::uint8_t> indices;
    platform::Registers registers{};
    IndexedView View(int width, int height) const {
        return {indices.data(), width, height, &registers};
    }
};

Picture SomePicture(int width, int height) {
    std::mt19937 random(3);
    Picture picture;
    picture.indices.resize(static_cast<std::size_t>(width) * height);
    for (std::uint8_t& i : picture.indices) i = static_cast<std::uint8_t>(random());
    for (platform::Colour& c : picture.registers) {
        c = {static_cast<std::uint8_t>(random() % 64), static_cast<std::uint8_t>(random() % 64),
             static_cast<std::uint8_t>(random() % 64)};
    }
    return picture;
}

// Arguments: picture width and height, window width and height.
void BM_ScaleIntoWindowPixels(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int window_width = static_cast<int>(state.range(2));
    const int window_height = static_cast<int>(state.range(3));
    const Picture picture = SomePicture(width, height);
    const IndexedView view = picture.View(width, height);
    const platform::DisplayRect rect = platform::FourByThreeRect(window_width, window_height);
    std::vector<std::uint32_t> window(static_cast<std::size_t>(window_width) * window_height);
    platform::PictureScaler scaler;
    for (auto _ : state) {
        const platform::PixelLookup lookup = platform::BuildPixelLookup(*view.registers, {});
        scaler.Scale(view, lookup,
                     window.data() + static_cast<std::size_t>(rect.y) * window_width + rect.x,
                     window_width * 4, rect.width, rect.height);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * rect.width * rect.height * 4);
}

void BM_SdlSoftwareRenderer(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int window_width = static_cast<int>(state.range(2));
    const int window_height = static_cast<int>(state.range(3));
    const Picture picture = SomePicture(width, height);
    const IndexedView view = picture.View(width, height);
    const platform::DisplayRect rect = platform::FourByThreeRect(window_width, window_height);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, window_width, window_height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
    for (auto _ : state) {
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(texture, nullptr, &pixels, &pitch);
        platform::ConvertToPixels(view, platform::BuildPixelLookup(*view.registers, {}), pixels,
                                  pitch);
        SDL_UnlockTexture(texture);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &destination);
        SDL_RenderPresent(renderer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * rect.width * rect.height * 4);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void WindowSizes(benchmark::internal::Benchmark* b) {
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{640, 400}}) {
        for (const auto& [window_width, window_height] :
             {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1080}}) {
            b->Args({width, height, window_width, window_height});
        }
    }
    b->ArgNames({"w", "h", "win_w", "win_h"});
}

BENCHMARK(BM_ScaleIntoWindowPixels)->Apply(WindowSizes);

// One row of the graphics picture at 4, 4.5 and 5 times its width: the column runs of a
// fractional width against whole multiples on either side, per target pixel.
void BM_ScaleOneRow(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const Picture picture = SomePicture(320, 1);
    const IndexedView view = picture.View(320, 1);
    const platform::PixelLookup lookup = platform::BuildPixelLookup(*view.registers, {});
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    platform::PictureScaler scaler;
    for (auto _ : state) {
        scaler.Scale(view, lookup, row.data(), width * 4, width, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width);
}
BENCHMARK(BM_ScaleOneRow)->Arg(1280)->Arg(1440)->Arg(1600)->Arg(1067);
BENCHMARK(BM_SdlSoftwareRenderer)->Apply(WindowSizes);

}  // namespace
