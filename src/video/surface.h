// Surfaces: 320 x 200 pictures of colour indices, one byte per pixel, pixel (x, y) at byte
// y * 320 + x. The visible Screen is the machine's picture memory; DrawTarget and
// SourceField are the two off-screen surfaces of the display cycle.
//
// No operation checks its arguments: callers keep coordinates inside the surface.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/screen_size.h"

namespace cs {

// A surface is handed around by reference to its 64,000 bytes.
using Surface = std::span<std::uint8_t>;

// The visible picture; bound to the machine's picture memory by InitVideo.
extern Surface Screen;
extern Surface DrawTarget;
extern Surface SourceField;

// RowStart[y] = y * 320, the byte offset of row y.
extern std::array<std::uint16_t, kScreenHeight> RowStart;

// Builds RowStart and binds Screen to the installed machine's picture memory.
void InitVideo();
void SetGraphicsMode();
void SetTextMode();

void FillSurface(Surface surface, std::uint8_t colour);
void CopySurface(Surface source, Surface destination);

// Sets pixels (x1, y) to (x2 - 1, y): one unbroken run of x2 - x1 bytes from y * 320 + x1.
inline void DrawSpan(int x1, int x2, int y, std::uint8_t colour, Surface surface) {
    std::uint8_t* first = surface.data() + (y << 8) + (y << 6) + x1;
    for (int n = x2 - x1; n > 0; --n) *first++ = colour;
}

inline void PutPixel(int x, int y, std::uint8_t colour, Surface surface) {
    surface[RowStart[y] + x] = colour;
}

inline std::uint8_t GetPixel(int x, int y, Surface surface) {
    return surface[RowStart[y] + x];
}

// The storage of both off-screen surfaces is obtained once, on the first allocation, and kept
// until the program ends; freeing only marks a surface as not in use, so that the last
// picture in DrawTarget survives for the screens to show again.
void AllocateDrawTarget();
void AllocateSourceField();
void FreeDrawTarget();
void FreeSourceField();
bool DrawTargetInUse();
bool SourceFieldInUse();

}  // namespace cs
