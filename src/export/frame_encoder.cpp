/*
 * Expands a frame of colour indices into packed RGB bytes through a table of widened registers,
 * enlarging it by a whole factor.
 */
#include "export/frame_encoder.h"

#include <array>
#include <cstring>

namespace cs {

// `rgb` must have room for width x height x scale x scale x 3 bytes: 768000 for 320 x 200 at scale
// 2.
void FrameToRgb(const std::uint8_t* indices, const platform::Registers& registers, int scale,
                std::uint8_t* rgb) {
    // Each register is widened once here, so the pixel loop only looks up and copies.
    std::array<std::array<std::uint8_t, 3>, platform::kRegisterCount> colours{};
    for (int i = 0; i < platform::kRegisterCount; ++i) {
        colours[static_cast<std::size_t>(i)] = {platform::WidenIntensity(registers[i].red),
                                                platform::WidenIntensity(registers[i].green),
                                                platform::WidenIntensity(registers[i].blue)};
    }
    const std::size_t scale_n = static_cast<std::size_t>(scale);
    const std::size_t row_bytes = static_cast<std::size_t>(kScreenWidth) * scale_n * 3;
    for (int y = 0; y < kScreenHeight; ++y) {
        // At scale 2 an output row is 1920 bytes, so source row 1 starts at byte 3840, past the
        // repeat of row 0.
        std::uint8_t* row = rgb + static_cast<std::size_t>(y) * scale_n * row_bytes;
        std::uint8_t* out = row;
        const std::uint8_t* in = indices + static_cast<std::size_t>(y) * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) {
            const auto& colour = colours[in[x]];
            for (int r = 0; r < scale; ++r) {
                std::memcpy(out, colour.data(), 3);
                out += 3;
            }
        }
        // The repeated rows are copies of the first.
        for (int r = 1; r < scale; ++r) std::memcpy(row + r * row_bytes, row, row_bytes);
    }
}

}  // namespace cs
