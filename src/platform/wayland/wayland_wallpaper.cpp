#include "platform/wayland/wayland_wallpaper.h"

#include <cstdint>

namespace platform {

WaylandWallpaper::Layer::Layer(WaylandWallpaper& owner, const WaylandOutput& output)
    : wallpaper(owner), surface(owner.connection_) {
    surface.output = &output;
    layer = zwlr_layer_shell_v1_get_layer_surface(
        owner.connection_.LayerShell(), surface.surface, output.output,
        ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "wallpaper");
    zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(
        layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    // Under the panels too, and never in the way of the keyboard.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Clicks go through to the desktop.
    wl_region* empty = wl_compositor_create_region(owner.connection_.Compositor());
    wl_surface_set_input_region(surface.surface, empty);
    wl_region_destroy(empty);
    wl_surface_commit(surface.surface);
}

WaylandWallpaper::Layer::~Layer() {
    // The role goes before the surface it was given to.
    if (layer != nullptr) zwlr_layer_surface_v1_destroy(layer);
}

WaylandWallpaper::WaylandWallpaper(WaylandConnection& connection) : connection_(connection) {
    for (const WaylandOutput& output : connection.Outputs()) OutputAdded(output);
}

void WaylandWallpaper::OutputAdded(const WaylandOutput& output) {
    layers_.push_back(std::make_unique<Layer>(*this, output));
}

void WaylandWallpaper::OutputRemoved(const WaylandOutput& output) {
    // The output's wallpaper goes with it: that is no close of the run.
    std::erase_if(layers_,
                  [&](const std::unique_ptr<Layer>& l) { return l->surface.output == &output; });
}

void WaylandWallpaper::OutputChanged(const WaylandOutput& output) {
    for (const std::unique_ptr<Layer>& layer : layers_) {
        if (layer->surface.output == &output) layer->surface.shown.Forget();
    }
}

// A wallpaper surface the compositor closed: if its output went too (unplugged), the
// registry says so right after, and the surface goes with the output; a surface closed on an
// output that stays was taken away on purpose, which ends the run once none is left.
void WaylandWallpaper::FollowClosed() {
    if (!closed_seen_ || connection_.Broken()) return;
    closed_seen_ = false;
    if (!connection_.Roundtrip()) {
        connection_.Broke();
        return;
    }
    const auto closed_count =
        std::erase_if(layers_, [](const std::unique_ptr<Layer>& l) { return l->surface.closed; });
    if (closed_count > 0 && layers_.empty()) closed_ = true;
}

const zwlr_layer_surface_v1_listener WaylandWallpaper::kLayerListener = {
    // configure
    [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
       std::uint32_t height) {
        WaylandSurface& surface = static_cast<Layer*>(data)->surface;
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (static_cast<int>(width) != surface.width ||
            static_cast<int>(height) != surface.height) {
            surface.shown.Forget();
        }
        surface.width = static_cast<int>(width);
        surface.height = static_cast<int>(height);
        surface.configured = true;
    },
    // closed
    [](void* data, zwlr_layer_surface_v1*) {
        auto* layer = static_cast<Layer*>(data);
        layer->surface.closed = true;
        layer->wallpaper.closed_seen_ = true;
    },
};

}  // namespace platform
