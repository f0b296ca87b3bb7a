// The machine on a Wayland compositor, spoken to natively: a window or full screen that
// takes keys, or a live wallpaper on every output (wayland_display.h). An instance of the
// real-time machine every window back end shares (real_time_machine.h): it supplies the
// compositor's events, its sleep, its pictures and its frame callbacks, nothing of the loop.
#pragma once

#include <memory>

#include "platform/machine.h"
#include "platform/wayland/wayland_display.h"

namespace platform {

struct WaylandOptions {
    MachineOptions machine;
    WaylandDisplayOptions display;
};

// Whether the program runs in a Wayland session: WAYLAND_DISPLAY names a compositor.
bool InWaylandSession();

// The compositor is reached at the first switch to graphics (the program's move into
// graphics once its options were accepted); without one, or without the shell the role needs
// (a wallpaper needs a background layer), that switch throws DisplayUnavailable, whose one
// line says why.
std::unique_ptr<Machine> CreateWaylandMachine(const WaylandOptions& options);

}  // namespace platform
