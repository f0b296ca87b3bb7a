// A surface that shows the picture, the window's or a wallpaper's on one output: its size
// and scale as the compositor says them, its two buffers, and the frame callback that says
// when it takes the next picture. The role (xdg-shell or the layer shell) is its owner's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/picture_scaler.h"
#include "platform/presentation.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_shm_buffer.h"

namespace platform {

// The fractional scale's unit: the compositor says the scale in 120ths.
constexpr int kFractionalScaleUnit = 120;

struct WaylandSurface {
    using Time = std::chrono::steady_clock::time_point;

    // A new surface of the compositor's, with a viewport (and a fractional scale) where the
    // compositor offers them.
    explicit WaylandSurface(const WaylandConnection& connection);
    WaylandSurface(const WaylandSurface&) = delete;
    WaylandSurface& operator=(const WaylandSurface&) = delete;
    ~WaylandSurface();

    // Whether it would take a picture now: it has a size, the compositor called back for the
    // last one, and a buffer is free to draw into.
    bool Ready() const {
        return configured && !closed && frame == nullptr && width > 0 && HasFreeBuffer();
    }
    // Whether its last picture went a short while ago and it still waits for the callback or
    // for a buffer back: a shown surface gets both at the compositor's next refresh, a covered
    // or hidden one may never (KWin calls back for the last picture it showed, but keeps the
    // buffer before it until it paints again).
    bool WaitingBriefly(Time now) const;
    // Whether one of its buffers is not with the compositor (or not made yet).
    bool HasFreeBuffer() const;

    // Writes the view into a free buffer at the surface's size in buffer pixels, at `scale`
    // (in 120ths), and hands it to the compositor as picture number `picture`, unless the
    // surface is not ready, shows it already, or has both buffers with the compositor. True
    // if it took it.
    bool Present(const IndexedView& view, wl_shm* shm, int scale, std::uint64_t picture);

    const WaylandOutput* output = nullptr;  // the wallpaper's output
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    wl_callback* frame = nullptr;  // the callback of the last picture, until it comes
    Time frame_asked{};            // when that picture went
    int width = 0;                 // the size in surface coordinates, once configured
    int height = 0;
    int fractional_scale = 0;         // in 120ths; 0 until the compositor says one
    std::vector<wl_output*> entered;  // the outputs it is shown on, as the compositor says
    bool configured = false;
    bool closed = false;
    std::uint64_t picture = 0;  // the number of the last picture it took
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers;
    PictureScaler scaler;
    ShownState shown;

  private:
    static const wl_surface_listener kSurfaceListener;
    static const wp_fractional_scale_v1_listener kFractionalListener;
    static const wl_callback_listener kFrameListener;
};

// The scale of the surface's buffer pixels to its surface coordinates, in 120ths: the
// compositor's fractional scale where it says one, else the largest whole scale of the
// outputs it is on.
int ScaleOf(const WaylandSurface& surface, const std::list<WaylandOutput>& outputs);

}  // namespace platform
