/*
 * Gives a surface its toplevel role and follows the compositor's say on size and state. The
 * constructor sends the requests and commits; the answer comes in two steps through the listeners.
 * The toplevel's configure only fills the pending fields, and the xdg_surface's configure that
 * follows acknowledges them and applies them to the surface together.
 */
#include "platform/wayland/wayland_window.h"

#include <cstdint>

#include "platform/window_title.h"

namespace platform {

WaylandWindow::WaylandWindow(WaylandConnection& connection, bool full_screen, int width, int height)
    : connection_(connection), asked_width_(width), asked_height_(height), surface_(connection) {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(connection.WmBase(), surface_.surface);
    xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, kWindowTitle);
    xdg_toplevel_set_app_id(toplevel_, "chromaswirler");
    if (connection.DecorationManager() != nullptr) {
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(
            connection.DecorationManager(), toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (full_screen) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    // This commit carries no buffer: xdg-shell wants it to send the first configure, and a buffer
    // may be attached only after that configure is acknowledged.
    wl_surface_commit(surface_.surface);
}

WaylandWindow::~WaylandWindow() {
    // The roles go before the surface they were given to.
    if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
    // xdg-shell requires the toplevel to go before its xdg_surface; the surface itself goes last,
    // as a member destroyed after this body.
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
}

// Goes by the state last configured, not last requested, so two calls before the compositor
// answers send the same request twice.
void WaylandWindow::ToggleFullScreen() {
    if (fullscreen_) {
        xdg_toplevel_unset_fullscreen(toplevel_);
    } else {
        xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    }
    connection_.Flush();
}

// The size asked for, else the largest multiple of 320 x 240 that leaves some of the first
// output free.
void WaylandWindow::DefaultSize(int& width, int& height) const {
    if (asked_width_ > 0 && asked_height_ > 0) {
        width = asked_width_;
        height = asked_height_;
        return;
    }
    int usable_width = 1024;
    int usable_height = 768;
    const std::list<WaylandOutput>& outputs = connection_.Outputs();
    if (!outputs.empty() && outputs.front().mode_width > 0) {
        // The output in the desktop's coordinates: its pixels over the fractional scale
        // where the compositor says one. Its whole scale is then the fractional one rounded
        // up (2 for 1.25), which would make the output seem smaller than it is.
        const int scale = surface_.fractional_scale > 0 && surface_.viewport != nullptr
                              ? surface_.fractional_scale
                              : outputs.front().scale * kFractionalScaleUnit;
        usable_width = outputs.front().mode_width * kFractionalScaleUnit / scale;
        usable_height = outputs.front().mode_height * kFractionalScaleUnit / scale;
    }
    // Takes the largest size within nine tenths of both sides, in whole numbers. A 1920 x 1080
    // output at scale 1.25 is 1536 x 864: 1280 x 960 is too high, 960 x 720 fits (7200 <= 7776).
    // If none fits, 320 x 240 stays.
    for (int scale = 4; scale >= 1; --scale) {
        width = 320 * scale;
        height = 240 * scale;
        if (width * 10 <= usable_width * 9 && height * 10 <= usable_height * 9) return;
    }
}

const xdg_surface_listener WaylandWindow::kXdgSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* self = static_cast<WaylandWindow*>(data);
        xdg_surface_ack_configure(surface, serial);
        WaylandSurface& window = self->surface_;
        int width = self->pending_width_;
        int height = self->pending_height_;
        // A zero leaves the size to the client; one zero side is enough to replace both.
        if (width <= 0 || height <= 0) self->DefaultSize(width, height);
        // Compared before the new size is stored, as the change could not be seen afterwards.
        if (width != window.width || height != window.height) window.shown.Forget();
        window.width = width;
        window.height = height;
        window.configured = true;
        self->fullscreen_ = self->pending_fullscreen_;
    },
};

const xdg_toplevel_listener WaylandWindow::kToplevelListener = {
    // configure
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        auto* self = static_cast<WaylandWindow*>(data);
        self->pending_width_ = width;
        self->pending_height_ = height;
        // Each configure lists all states that hold, so a missing full screen entry means it has
        // ended.
        self->pending_fullscreen_ = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes are two states.
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) self->pending_fullscreen_ = true;
        }
    },
    // close
    [](void* data, xdg_toplevel*) { static_cast<WaylandWindow*>(data)->closed_ = true; },
    // configure_bounds and wm_capabilities: bound at a version that has neither
    nullptr,
    nullptr,
};

}  // namespace platform
