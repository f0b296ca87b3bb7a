/*
 * Paces and commits pictures on one wl_surface. Present draws into a free buffer, commits it and
 * asks for a frame callback; until that callback clears `frame`, Ready refuses another picture.
 * Each buffer is also held back until the compositor releases it, which is a separate event.
 * Changes of output or fractional scale make the surface forget what it showed, so that the next
 * Present draws even an unchanged view again, at the scale the caller passes from ScaleOf.
 */
#include "platform/wayland/wayland_surface.h"

#include <algorithm>

#include "platform/wayland/wayland_display.h"

namespace platform {

namespace {

// How long a surface may wait for its frame callback and still count as seen: a shown one
// gets it at the compositor's next refresh, a few tens of milliseconds on a busy machine.
constexpr auto kUnseenAfter = std::chrono::milliseconds(250);

}  // namespace

WaylandSurface::WaylandSurface(const WaylandConnection& connection) {
    surface = wl_compositor_create_surface(connection.Compositor());
    wl_surface_add_listener(surface, &kSurfaceListener, this);
    if (connection.Viewporter() != nullptr) {
        viewport = wp_viewporter_get_viewport(connection.Viewporter(), surface);
        // A fractional scale is asked for only with a viewport, since the viewport is what maps
        // such a buffer to the surface's size.
        if (connection.FractionalManager() != nullptr) {
            fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
                connection.FractionalManager(), surface);
            wp_fractional_scale_v1_add_listener(fractional, &kFractionalListener, this);
        }
    }
}

WaylandSurface::~WaylandSurface() {
    // A callback still pending points at this object, so it is destroyed before it can fire.
    if (frame != nullptr) wl_callback_destroy(frame);
    if (fractional != nullptr) wp_fractional_scale_v1_destroy(fractional);
    if (viewport != nullptr) wp_viewport_destroy(viewport);
    if (surface != nullptr) wl_surface_destroy(surface);
}

bool WaylandSurface::WaitingBriefly(Time now) const {
    // Time counts from the last commit: a callback still missing after 100 ms is a brief wait,
    // after 300 ms it is not.
    return !closed && (frame != nullptr || !HasFreeBuffer()) && now - frame_asked < kUnseenAfter;
}

bool WaylandSurface::HasFreeBuffer() const {
    // An empty slot counts as free because Present makes its buffer there.
    return std::any_of(
        buffers.begin(), buffers.end(),
        [](const std::unique_ptr<ShmBuffer>& buffer) { return !buffer || !buffer->busy; });
}

bool WaylandSurface::Present(const IndexedView& view, wl_shm* shm, int scale,
                             std::uint64_t number) {
    if (!Ready() || shown.SameAs(view)) return false;
    const bool whole = scale % kFractionalScaleUnit == 0;
    const int buffer_width = BufferPixels(width, scale);
    const int buffer_height = BufferPixels(height, scale);
    ShmBuffer* target = nullptr;
    for (std::unique_ptr<ShmBuffer>& buffer : buffers) {
        if (buffer && buffer->busy) continue;
        // Only buffers the compositor has released get here, so a resize never frees one still in
        // use. If the new one cannot be made, the slot stays empty and the next call tries again.
        if (!buffer || buffer->width != buffer_width || buffer->height != buffer_height) {
            buffer = MakeShmBuffer(shm, buffer_width, buffer_height);
            if (!buffer) return false;
        }
        target = buffer.get();
        break;
    }
    // Both still with the compositor: this picture waits for the next refresh.
    if (target == nullptr) return false;

    DrawPicture(*target, view, scaler);
    // At scale 180 a surface 800 wide needs 1200 buffer pixels, which no whole buffer scale can
    // express, so the viewport sets the size instead.
    if (viewport != nullptr && !whole) {
        wl_surface_set_buffer_scale(surface, 1);
        wp_viewport_set_destination(viewport, width, height);
    } else {
        // The destination persists across commits, so one left from a fractional scale must be
        // unset. Without a viewport ScaleOf gives only multiples of 120, so the division below is
        // exact: 240 becomes 2.
        if (viewport != nullptr) wp_viewport_set_destination(viewport, -1, -1);
        wl_surface_set_buffer_scale(surface, scale / kFractionalScaleUnit);
    }
    wl_surface_attach(surface, target->buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, buffer_width, buffer_height);
    // The callback must be asked for before the commit to belong to this picture. Ready made sure
    // `frame` was null, so no pending callback is overwritten.
    frame = wl_surface_frame(surface);
    frame_asked = std::chrono::steady_clock::now();
    wl_callback_add_listener(frame, &kFrameListener, this);
    wl_surface_commit(surface);
    target->busy = true;
    // Remembered only once committed, so a picture refused earlier can be offered again.
    shown.Remember(view);
    picture = number;
    return true;
}

// With no fractional scale, a window across outputs of scale 1 and 2 gets 2, returned as 240; with
// no outputs known the result is 120.
int ScaleOf(const WaylandSurface& surface, const std::list<WaylandOutput>& outputs) {
    if (surface.fractional_scale > 0 && surface.viewport != nullptr) {
        return surface.fractional_scale;
    }
    int scale = 1;
    if (surface.output != nullptr) {
        scale = surface.output->scale;
    } else {
        // The largest scale of the outputs the window is on (of all, until it is on one):
        // sharp where it is densest, and never doubled by the compositor.
        for (const WaylandOutput& output : outputs) {
            const bool on_it = std::find(surface.entered.begin(), surface.entered.end(),
                                         output.output) != surface.entered.end();
            if (on_it || surface.entered.empty()) scale = std::max(scale, output.scale);
        }
    }
    return scale * kFractionalScaleUnit;
}

const wl_surface_listener WaylandSurface::kSurfaceListener = {
    // enter: the window's buffer scale follows the outputs it is on
    [](void* data, wl_surface*, wl_output* output) {
        auto* surface = static_cast<WaylandSurface*>(data);
        surface->entered.push_back(output);
        surface->shown.Forget();
    },
    // leave
    [](void* data, wl_surface*, wl_output* output) {
        auto* surface = static_cast<WaylandSurface*>(data);
        std::erase(surface->entered, output);
        surface->shown.Forget();
    },
};

const wp_fractional_scale_v1_listener WaylandSurface::kFractionalListener = {
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        auto* surface = static_cast<WaylandSurface*>(data);
        surface->fractional_scale = static_cast<int>(scale);
        surface->shown.Forget();
    },
};

const wl_callback_listener WaylandSurface::kFrameListener = {
    [](void* data, wl_callback* callback, std::uint32_t) {
        auto* surface = static_cast<WaylandSurface*>(data);
        wl_callback_destroy(callback);
        // Cleared along with the destroyed callback, which lets Ready accept a picture again and
        // keeps the destructor from destroying it twice.
        surface->frame = nullptr;
    },
};

}  // namespace platform
