/*
 * Paints the picture straight into the window's surface and has SDL show it. Present fetches the
 * surface anew each time, decides whether the borders are due, lets PaintSurface scale the picture
 * in, and sends either the whole window or the picture's rectangle alone. borders_drawn_ carries
 * that choice between calls: a new surface or size clears it, and only a successful update sets
 * it.
 */
#include "platform/sdl/sdl_surface_presenter.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// `x` and `width` count pixels but `pitch` counts bytes, so the row is found on the byte pointer
// before the cast.
void FillRows(std::uint8_t* first_row, int pitch, int x, int width, int rows, std::uint32_t pixel) {
    if (width <= 0) return;
    for (int y = 0; y < rows; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(first_row + static_cast<std::ptrdiff_t>(y) * pitch);
        std::fill_n(row + x, width, pixel);
    }
}

}  // namespace

DisplayRect PaintSurface(SDL_Surface* surface, const IndexedView& view, PictureScaler& scaler,
                         bool with_borders) {
    const DisplayRect rect = FourByThreeRect(surface->w, surface->h);
    if (rect.width <= 0 || rect.height <= 0) return rect;
    const PixelLayout layout = LayoutOf(*surface->format);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    const int pitch = surface->pitch;
    // With a rectangle of 1440 x 1080 at x 240 on a surface of 1920 x 1080, the right strip is
    // 1920 - 240 - 1440 = 240 pixels wide, and the strips above and below have no rows.
    if (with_borders) {
        const std::uint32_t black = layout.fixed_bits;
        FillRows(pixels, pitch, 0, surface->w, rect.y, black);
        std::uint8_t* middle = pixels + static_cast<std::ptrdiff_t>(rect.y) * pitch;
        FillRows(middle, pitch, 0, rect.x, rect.height, black);
        FillRows(middle, pitch, rect.x + rect.width, surface->w - rect.x - rect.width, rect.height,
                 black);
        FillRows(middle + static_cast<std::ptrdiff_t>(rect.height) * pitch, pitch, 0, surface->w,
                 surface->h - rect.y - rect.height, black);
    }
    scaler.Scale(view, BuildPixelLookup(*view.registers, layout),
                 pixels + static_cast<std::ptrdiff_t>(rect.y) * pitch + rect.x * 4, pitch,
                 rect.width, rect.height);
    return rect;
}

bool SurfacePresenter::Present(const IndexedView& view) {
    // After a resize SDL gives the window new pixels: nothing of the old picture is in them.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || !Supports(surface->format->format)) return false;
    // The size is compared too, since a new surface may lie at the old one's address.
    if (surface != surface_ || surface->w != surface_width_ || surface->h != surface_height_) {
        surface_ = surface;
        surface_width_ = surface->w;
        surface_height_ = surface->h;
        borders_drawn_ = false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool with_borders = !borders_drawn_;
    const DisplayRect rect = PaintSurface(surface, view, scaler_, with_borders);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rect.width <= 0 || rect.height <= 0) return false;  // minimised
    const SDL_Rect picture{rect.x, rect.y, rect.width, rect.height};
    // The borders lie outside the picture's rectangle, so fresh ones reach the screen only with
    // the whole surface.
    const int result = with_borders ? SDL_UpdateWindowSurface(window_)
                                    : SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    if (result != 0) return false;
    borders_drawn_ = true;
    return true;
}

}  // namespace platform
