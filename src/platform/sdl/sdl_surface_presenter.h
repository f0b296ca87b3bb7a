// Showing the picture where it is scaled on the processor (no graphics card, or only one
// emulated by it): straight into the window's own pixels, which SDL hands to the window
// system as they are. Each picture pixel is turned into its colour once per row and each
// window pixel written once; the black borders are drawn only when the window's pixels are
// new or were exposed. Works on any SDL window, whoever created it.
#pragma once

#include <cstdint>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"
#include "platform/presenter.h"
#include "platform/sdl/sdl_pixel_format.h"

struct SDL_Window;
struct SDL_Surface;

namespace platform {

class SurfacePresenter final : public Presenter {
  public:
    // Whether windows of this SDL pixel format can be written this way: 32-bit pixels with 8
    // bits a colour, in any order.
    static bool Supports(std::uint32_t sdl_pixel_format) {
        return IsEightBitsAChannel(sdl_pixel_format);
    }

    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    // Writes the picture into the window and shows it; false if SDL could not.
    bool Present(const IndexedView& view) override;
    // The next Present draws the borders too (the window was exposed, resized or switched).
    void Invalidate() override { borders_drawn_ = false; }

  private:
    SDL_Window* window_;
    PictureScaler scaler_;
    SDL_Surface* surface_ = nullptr;
    int surface_width_ = 0;
    int surface_height_ = 0;
    bool borders_drawn_ = false;
};

// Writes the picture through its registers, scaled into the largest centred 4:3 rectangle of
// the surface (which must be of a format that SurfacePresenter supports), and, if asked,
// everything around it black. Returns the rectangle written.
DisplayRect PaintSurface(SDL_Surface* surface, const IndexedView& view, PictureScaler& scaler,
                         bool with_borders);

}  // namespace platform
