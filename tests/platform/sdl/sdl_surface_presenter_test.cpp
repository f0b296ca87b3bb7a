/*
 * Checks which pixel formats the software painter accepts and what it writes into a surface. The
 * painting test builds a random palette and a 320 x 200 picture of indices, has PaintSurface scale
 * it onto an SDL surface, and works out each expected pixel on its own from the picture, the
 * palette and the rectangle. Reading back through SDL keeps the check independent of the painter's
 * own channel order.
 */
#include "platform/sdl/sdl_surface_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace platform {
namespace {

// Every 32-bit order of red, green, blue and alpha (or padding) that a window may have.
TEST(SurfacePresenterTest, TakesEvery32BitFormatWithEightBitsAColourAndNoOther) {
    for (Uint32 format :
         {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
          SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888,
          SDL_PIXELFORMAT_RGBX8888, SDL_PIXELFORMAT_BGRX8888}) {
        EXPECT_TRUE(SurfacePresenter::Supports(format)) << SDL_GetPixelFormatName(format);
    }
    for (Uint32 format : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_BGR24,
                          SDL_PIXELFORMAT_ARGB2101010, SDL_PIXELFORMAT_RGB332,
                          SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_YUY2}) {
        EXPECT_FALSE(SurfacePresenter::Supports(format)) << SDL_GetPixelFormatName(format);
    }
}

// In each format, every pixel read back through SDL's own decoding of the format is the
// picture pixel under its centre through the registers (each 6-bit intensity widened), or
// opaque black outside the centred 4:3 rectangle.
TEST(SurfacePresenterTest, PaintsThePictureInEveryFormatWithBlackBorders) {
    // A fixed seed gives the same palette and picture on every run, so a failure can be repeated.
    std::mt19937 random(5);
    Registers registers{};
    for (Colour& c : registers) {
        c = {static_cast<std::uint8_t>(random() % 64), static_cast<std::uint8_t>(random() % 64),
             static_cast<std::uint8_t>(random() % 64)};
    }
    std::vector<std::uint8_t> indices(320 * 200);
    for (std::uint8_t& i : indices) i = static_cast<std::uint8_t>(random());
    const IndexedView view{indices.data(), 320, 200, &registers};
    // Spreads 0..63 over the full 0..255, rounded to nearest: 1 becomes 4, 32 becomes 130 and 63
    // becomes 255. A plain shift by two would stop at 252.
    const auto widen = [](std::uint8_t v) {
        return static_cast<Uint8>(std::lround(v * 255.0 / 63));
    };

    for (Uint32 format :
         {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGBA8888,
          SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888}) {
        // 500 x 300: a 400 x 300 picture with 50 black columns on either side.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 500, 300, 32, format);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        // Fills the surface with a value that is not black, so that a border the painter leaves
        // untouched shows up as wrong.
        SDL_memset(surface->pixels, 0x5A, static_cast<std::size_t>(surface->pitch) * surface->h);
        PictureScaler scaler;
        const DisplayRect rect = PaintSurface(surface, view, scaler, true);
        ASSERT_EQ(rect, (DisplayRect{50, 0, 400, 300}));
        long wrong = 0;
        for (int y = 0; y < surface->h; ++y) {
            // The pitch counts bytes and may exceed the width's four bytes a pixel, so the row is
            // found on a byte pointer before the cast.
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r, g, b, a;
                // For a format without alpha SDL reports 255, so the one check for opaque pixels
                // serves all the formats.
                SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
                Uint8 want_r = 0, want_g = 0, want_b = 0;
                if (x >= 50 && x < 450) {
                    // The half takes the pixel's centre. At x = 50 this is 0.5 * 0.8 = 0.4, column
                    // 0; at x = 449 it is 399.5 * 0.8 = 319.6, column 319, so the index stays
                    // inside the picture.
                    const int sx = static_cast<int>(std::floor((x - 50 + 0.5) * 320 / 400));
                    const int sy = static_cast<int>(std::floor((y + 0.5) * 200 / 300));
                    const Colour& c = registers[indices[sy * 320 + sx]];
                    want_r = widen(c.red);
                    want_g = widen(c.green);
                    want_b = widen(c.blue);
                }
                // The count rises only on a mismatch, and just the first three in a format are
                // reported one by one; a wholly wrong surface would otherwise give 150000
                // messages.
                if ((r != want_r || g != want_g || b != want_b || a != 255) && ++wrong <= 3) {
                    ADD_FAILURE() << SDL_GetPixelFormatName(format) << " at (" << x << ", " << y
                                  << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
}  // namespace platform
