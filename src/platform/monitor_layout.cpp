/*
 * Fits a 4:3 picture to each monitor's size, then moves it from desktop to window coordinates.
 */
#include "platform/monitor_layout.h"

namespace platform {

std::vector<DisplayRect> PicturesPerMonitor(const std::vector<MonitorRect>& monitors,
                                            int window_left, int window_top) {
    std::vector<DisplayRect> pictures;
    pictures.reserve(monitors.size());
    for (const MonitorRect& monitor : monitors) {
        DisplayRect picture = FourByThreeRect(monitor.width, monitor.height);
        // An empty rectangle stays at zero but is still added, so result i belongs to monitor i.
        if (picture.width > 0 && picture.height > 0) {
            picture.x += monitor.left - window_left;
            picture.y += monitor.top - window_top;
        }
        pictures.push_back(picture);
    }
    return pictures;
}

}  // namespace platform
