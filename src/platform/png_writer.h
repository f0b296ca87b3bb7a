// Pictures as 8-bit indexed PNG files whose palette is the 256 colour registers, so that the
// pixel indices survive exactly.
#pragma once

#include <string>

#include "platform/machine.h"

namespace platform {

// The 8-bit intensity of a 6-bit register value: v * 255 / 63, rounded, so 63 is full.
constexpr std::uint8_t WidenIntensity(std::uint8_t v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// Writes the picture; on failure returns false and says why in `error`.
bool WriteIndexedPng(const std::string& path, const ShownPicture& picture, std::string& error);

// Reads an 8-bit indexed PNG back (for tests and tools); false if it is not one.
bool ReadIndexedPng(const std::string& path, ShownPicture& picture, std::string& error);

}  // namespace platform
