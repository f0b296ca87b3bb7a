// The SDL pixel formats that the presenters write themselves: 32-bit pixels with 8 bits a
// colour in any order, which ConvertToPixels and the scaler fill through a PixelLayout.
#pragma once

#include <SDL_pixels.h>

#include <cstdint>

#include "platform/presentation.h"

namespace platform {

// Whether pixels of the format can be written through a PixelLayout.
inline bool IsEightBitsAChannel(std::uint32_t format) {
    return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_BYTESPERPIXEL(format) == 4 &&
           SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
           SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
}

// Where the colours of a pixel of the format go, with its alpha bits always set (opaque).
inline PixelLayout LayoutOf(const SDL_PixelFormat& format) {
    PixelLayout layout;
    layout.red_shift = format.Rshift;
    layout.green_shift = format.Gshift;
    layout.blue_shift = format.Bshift;
    layout.fixed_bits = format.Amask;
    return layout;
}

}  // namespace platform
