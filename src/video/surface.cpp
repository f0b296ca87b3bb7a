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
std::array<std::uint16_t, kSurfaceHeight> RowStart{};

namespace {

struct OffScreenBlock {
    std::unique_ptr<std::uint8_t[]> storage;
    bool in_use = false;
};

OffScreenBlock g_draw_target;
OffScreenBlock g_source_field;

Surface Obtain(OffScreenBlock& block) {
    if (!block.storage) {
        // Not cleared: the display cycle fills both surfaces right after obtaining them.
        block.storage.reset(new (std::nothrow) std::uint8_t[kSurfaceBytes]);
        if (!block.storage) {
            std::fputs("Heap overflow: no memory for a 64,000-byte surface\n", stderr);
            std::exit(1);
        }
    }
    block.in_use = true;
    return Surface(block.storage.get(), kSurfaceBytes);
}

}  // namespace

void InitVideo() {
    for (int y = 0; y < kSurfaceHeight; ++y) RowStart[y] = static_cast<std::uint16_t>(y * 320);
    Screen = Surface(platform::PictureMemoryBytes(), kSurfaceBytes);
}

void SetGraphicsMode() {
    platform::SetGraphicsMode();
}
void SetTextMode() {
    platform::SetTextMode();
}

void FillSurface(Surface surface, std::uint8_t colour) {
    std::memset(surface.data(), colour, kSurfaceBytes);
}

void CopySurface(Surface source, Surface destination) {
    std::memcpy(destination.data(), source.data(), kSurfaceBytes);
}

void AllocateDrawTarget() {
    DrawTarget = Obtain(g_draw_target);
}
void AllocateSourceField() {
    SourceField = Obtain(g_source_field);
}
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
