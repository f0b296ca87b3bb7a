/*
 * Checks WidenIntensity against fixed values first, then uses it to work out every byte expected
 * from FrameToRgb at scales 1 to 3, so the pixel check rests on the first one.
 */
#include "export/frame_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cs {
namespace {

// The colours of the WebP and MP4 frames: each register widened as the PNG and the GIF widen
// it (v * 255 / 63, rounded), each pixel repeated `scale` times across and down.
TEST(FrameToRgbTest, WidensEveryRegisterAndRepeatsEveryPixel) {
    std::vector<std::uint8_t> indices(kScreenBytes);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Neighbours in a row differ by 37 (mod 256), so a pixel taken from the next column has
        // another colour.
        indices[i] = static_cast<std::uint8_t>((i * 37 + i / kScreenWidth) % 256);
    }
    platform::Registers registers{};
    for (int i = 0; i < platform::kRegisterCount; ++i) {
        // Green tells apart registers that share red and blue: 5 and 69 both have 5 and 58, but
        // green 1 and 17.
        registers[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>((i / 4) % 64),
                        static_cast<std::uint8_t>(63 - i % 64)};
    }
    // Worked out by hand: 0 -> 0, 1 -> 4 (4.05), 31 -> 125 (125.48), 32 -> 130 (129.52),
    // 62 -> 251 (250.95), 63 -> 255.
    struct Widening {
        std::uint8_t six;
        std::uint8_t eight;
    };
    for (const Widening w : {Widening{0, 0}, Widening{1, 4}, Widening{31, 125}, Widening{32, 130},
                             Widening{62, 251}, Widening{63, 255}}) {
        // The int keeps a failure message from printing the byte as a character.
        EXPECT_EQ(platform::WidenIntensity(w.six), w.eight) << int{w.six};
    }
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const int width = kScreenWidth * scale;
        const int height = kScreenHeight * scale;
        // A pixel left at 0xAA is caught: 170 is 42 widened, and red and blue, which sum to 63,
        // cannot both be 42.
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3), 0xAA);
        FrameToRgb(indices.data(), registers, scale, rgb.data());
        // Counted, so that a broken conversion gives one failure per scale, not thousands.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Integer division finds the source pixel: at scale 3, x 6 to 8 all read column 2.
                const std::uint8_t index =
                    indices[static_cast<std::size_t>((y / scale) * kScreenWidth + x / scale)];
                const platform::Colour c = registers[index];
                const std::uint8_t* pixel = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
                if (pixel[0] != platform::WidenIntensity(c.red) ||
                    pixel[1] != platform::WidenIntensity(c.green) ||
                    pixel[2] != platform::WidenIntensity(c.blue)) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace cs
