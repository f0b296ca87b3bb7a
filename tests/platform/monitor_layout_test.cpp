#include "platform/monitor_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Worked out by hand: a 4:3 picture of a monitor's full height (or width, if the monitor is
// narrower than 4:3) in its middle, placed in a window that starts at the desktop's top
// left corner, which is left of and above the primary monitor when another monitor is there.
TEST(MonitorLayoutTest, OnePictureCentredOnEachMonitor) {
    struct Case {
        std::string name;
        std::vector<MonitorRect> monitors;
        int window_left;
        int window_top;
        std::vector<DisplayRect> pictures;
    };
    const Case cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, 0, 0, {{240, 0, 1440, 1080}}},
        {"two side by side",
         {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
         0,
         0,
         {{240, 0, 1440, 1080}, {2160, 0, 1440, 1080}}},
        {"the second left of the primary",
         {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}},
         -1280,
         0,
         {{1520, 0, 1440, 1080}, {0, 32, 1280, 960}}},
        {"stacked, the upper one smaller",
         {{0, 0, 1600, 1200}, {160, -768, 1024, 768}},
         0,
         -768,
         {{0, 768, 1600, 1200}, {160, 0, 1024, 768}}},
        {"a portrait monitor beside a landscape one",
         {{0, 0, 2560, 1440}, {2560, -240, 1080, 1920}},
         0,
         -240,
         {{320, 240, 1920, 1440}, {2560, 555, 1080, 810}}},
        {"a monitor of no size", {{0, 0, 0, 0}, {0, 0, 800, 600}}, 0, 0, {{}, {0, 0, 800, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PicturesPerMonitor(c.monitors, c.window_left, c.window_top), c.pictures);
    }
}

// Whatever the monitors, each picture lies wholly on its own monitor: none is cut by a bezel.
TEST(MonitorLayoutTest, NoPictureReachesPastItsMonitor) {
    const std::vector<MonitorRect> monitors = {{0, 0, 1366, 768},
                                               {1366, -312, 1200, 1920},
                                               {-1024, 100, 1024, 600},
                                               {2566, 0, 3440, 1440}};
    const int left = -1024;
    const int top = -312;
    const auto pictures = PicturesPerMonitor(monitors, left, top);
    ASSERT_EQ(pictures.size(), monitors.size());
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const MonitorRect& m = monitors[i];
        const DisplayRect& p = pictures[i];
        EXPECT_GE(p.x, m.left - left) << i;
        EXPECT_GE(p.y, m.top - top) << i;
        EXPECT_LE(p.x + p.width, m.left - left + m.width) << i;
        EXPECT_LE(p.y + p.height, m.top - top + m.height) << i;
        // Full height or full width of its monitor, in 4:3.
        EXPECT_TRUE(p.width == m.width || p.height == m.height) << i;
        EXPECT_NEAR(p.width * 3.0, p.height * 4.0, 4.0) << i;
    }
}

}  // namespace
}  // namespace platform
