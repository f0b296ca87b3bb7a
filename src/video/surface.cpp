/*
 * Holds the visible picture and two off-screen surfaces, with whole-surface fill and copy.
 * InitVideo must run after a machine is installed, since Screen points into that machine's picture
 * memory. The off-screen surfaces need an Allocate call before their first use.
 */
#include "video/surface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/adapter.h"

namespace cs {

Surface Screen;
Surface DrawTarget;
Surface SourceField;
std::array<std::uint16_t, kScreenHeight> RowStart{};

namespace {

struct OffScreenBlock {
    std::unique_ptr<std::uint8_t[]> storage;
    bool in_use = false;
};

OffScreenBlock g_draw_target;
OffScreenBlock g_source_field;

// Later calls return the same bytes with their old contents, even after a free.
Surface Obtain(OffScreenBlock& block) {
    if (!block.storage) {
        // Not cleared: the display cycle fills both surfaces right after obtaining them.
        block.storage.reset(new (std::nothrow) std::uint8_t[kScreenBytes]);
        if (!block.storage) {
            std::fputs("Heap overflow: no memory for a 64,000-byte surface\n", stderr);
            std::exit(1);
        }
    }
    block.in_use = true;
    return Surface(block.storage.get(), kScreenBytes);
}

}  // namespace

void InitVideo() {
    // The last offset, 199 * 320 = 63680, still fits in 16 bits.
    for (int y = 0; y < kScreenHeight; ++y)
        RowStart[y] = static_cast<std::uint16_t>(y * kScreenWidth);
    Screen = Surface(platform::PictureMemoryBytes(), kScreenBytes);
}

void SetGraphicsMode() {
    platform::SetGraphicsMode();
}
void SetTextMode() {
    platform::SetTextMode();
}

void FillSurface(Surface surface, std::uint8_t colour) {
    std::memset(surface.data(), colour, kScreenBytes);
}

// The two surfaces must not overlap, as memcpy requires; both must hold kScreenBytes.
void CopySurface(Surface source, Surface destination) {
    std::memcpy(destination.data(), source.data(), kScreenBytes);
}

void AllocateDrawTarget() {
    DrawTarget = Obtain(g_draw_target);
}
void AllocateSourceField() {
    SourceField = Obtain(g_source_field);
}
// Clears only the flag: DrawTarget still points at its storage, so the picture stays readable.
void FreeDrawTarget() {
    g_draw_target.in_use = false;
}
void FreeSourceField() {
    g_source_field.in_use = false;
}
bool DrawTargetInUse() {
    return g_draw_target.in_use;
}
bool SourceFieldInUse() {
    return g_source_field.in_use;
}

}  // namespace cs
