// Where the pictures go on a screensaver that covers every monitor with one window: one 4:3
// picture centred on each monitor, with black borders around it, so that no picture is cut
// by the bezel between two monitors. Plain arithmetic, for every back end that spans
// monitors and for its tests.
#pragma once

#include <vector>

#include "platform/presentation.h"

namespace platform {

// A monitor's rectangle on the desktop, in desktop pixels (a monitor left of or above the
// primary one has negative coordinates).
struct MonitorRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// For a window whose top left corner is at (window_left, window_top) on the desktop, the
// picture's rectangle on each monitor in the window's own coordinates, in the monitors'
// order. A monitor of no size has an empty rectangle.
std::vector<DisplayRect> PicturesPerMonitor(const std::vector<MonitorRect>& monitors,
                                            int window_left, int window_top);

}  // namespace platform
