// The pictures of the adapter: colour registers, the graphics mode's picture memory, the
// text mode's character cells, and a picture as the display showed it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/screen_size.h"

namespace platform {

// One colour register: three 6-bit intensities, 0 (none) to 63 (full).
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// The 8-bit intensity of a 6-bit register value: v * 255 / 63, rounded, so 63 is full. Every
// picture the program shows or writes widens its registers this one way.
constexpr std::uint8_t WidenIntensity(std::uint8_t v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// One character cell of the 80 x 25 text mode. The character is a Unicode code point; the
// font renders every character the program writes, box drawing included.
struct TextCell {
    char32_t character = U' ';
    std::uint8_t colour = 7;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The adapter's two video modes: the 80 x 25 text mode and the 320 x 200 graphics mode.
enum class VideoMode : std::uint8_t { Text, Graphics };

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kRegisterCount = 256;

using Registers = std::array<Colour, kRegisterCount>;
using PictureMemory = std::array<std::uint8_t, cs::kScreenBytes>;
using TextCells = std::array<TextCell, kTextColumns * kTextRows>;

// The register through which text colour c (0 to 15) shows in the text mode: text colours
// 0 to 5, 6, 7 and 8 to 15 go through registers 0 to 5, 20, 7 and 56 to 63.
constexpr std::uint8_t TextColourRegister(std::uint8_t text_colour) {
    constexpr std::array<std::uint8_t, 16> kMap = {0,  1,  2,  3,  4,  5,  20, 7,
                                                   56, 57, 58, 59, 60, 61, 62, 63};
    return kMap[text_colour & 15];
}

// A picture as the display showed it: indices and the registers they went through.
struct ShownPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    Registers registers{};
};

}  // namespace platform
