// The buffer's size at the compositor's scale, worked out from the scale's definition: the
// surface's size times scale / 120, rounded half up.
#include "platform/wayland/wayland_display.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WaylandDisplayTest, TheBufferCoversTheSurfaceAtItsScale) {
    struct Case {
        int units, scale, pixels;
    };
    const Case cases[] = {
        {1024, 120, 1024},  // scale 1
        {512, 240, 1024},   // scale 2
        {640, 360, 1920},   // scale 3
        {1000, 150, 1250},  // 1.25
        {1001, 150, 1251},  // 1251.25
        {1002, 150, 1253},  // 1252.5: half up
        {853, 180, 1280},   // 1.5: 1279.5 up
        {1, 126, 1},        // 1.05
        {0, 180, 0},       {32767, 360, 98301},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BufferPixels(c.units, c.scale), c.pixels) << c.units << " at " << c.scale;
    }
}

}  // namespace
}  // namespace platform
