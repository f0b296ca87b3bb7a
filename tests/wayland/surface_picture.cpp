/*
 * Makes a reference image in memory and counts where a screenshot departs from it. ExpectedSurface
 * starts all black, fits the centred 4:3 rectangle and copies one picture pixel into each of its
 * pixels; WrongPixels takes such an image and reports through GoogleTest.
 */
#include "wayland/surface_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cs::e2e {

namespace {

// The picture pixel under the centre of buffer pixel t of a rectangle `target` wide: the
// plain definition, in extended reals.
int SourceUnder(int t, int source, int target) {
    // With source 320 and target 1600, t = 4 gives 0.9 and so pixel 0, t = 5 gives 1.1 and so
    // pixel 1. For t below target the result stays below source.
    return static_cast<int>(std::floor((t + 0.5L) * source / target));
}

std::uint32_t Rgb(const platform::Colour& c) {
    return (std::uint32_t{platform::WidenIntensity(c.red)} << 16) |
           (std::uint32_t{platform::WidenIntensity(c.green)} << 8) |
           platform::WidenIntensity(c.blue);
}

}  // namespace

Screenshot ExpectedSurface(const platform::ShownPicture& picture, int width, int height) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(static_cast<std::size_t>(width) * height, 0);
    // At 1000 x 700 this is 933 (from 933.3) by 700. Of the 67 spare columns 33 go left and 34
    // right, as the halving below rounds down.
    const int rect_width = std::min(width, static_cast<int>(std::lround(height * 4.0L / 3)));
    const int rect_height = std::min(height, static_cast<int>(std::lround(width * 3.0L / 4)));
    const int left = (width - rect_width) / 2;
    const int top = (height - rect_height) / 2;
    for (int y = 0; y < rect_height; ++y) {
        const int sy = SourceUnder(y, picture.height, rect_height);
        for (int x = 0; x < rect_width; ++x) {
            const int sx = SourceUnder(x, picture.width, rect_width);
            const std::uint8_t index =
                picture.indices[static_cast<std::size_t>(sy) * picture.width + sx];
            shot.rgb[static_cast<std::size_t>(top + y) * width + left + x] =
                Rgb(picture.registers[index]);
        }
    }
    return shot;
}

long WrongPixels(const Screenshot& shown, const Screenshot& expected) {
    if (shown.width != expected.width || shown.height != expected.height) {
        ADD_FAILURE() << "the surface is " << shown.width << " x " << shown.height << ", not "
                      << expected.width << " x " << expected.height;
        return static_cast<long>(expected.rgb.size());
    }
    long wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            // Each mismatch is counted, but only the first five are reported.
            if (shown.At(x, y) != expected.At(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << shown.At(x, y) << ", not " << expected.At(x, y) << std::dec;
            }
        }
    }
    return wrong;
}

}  // namespace cs::e2e
