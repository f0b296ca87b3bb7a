// The live wallpaper: a surface on the background layer of every output (wlr-layer-shell),
// under the panels, taking neither keys nor clicks. An output plugged in gets its surface
// at once; one unplugged takes its surface with it. The compositor closing every surface
// (on outputs that stay) ends the run.
#pragma once

#include <memory>
#include <vector>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_surface.h"

namespace platform {

class WaylandWallpaper {
  public:
    // One output's surface with its layer role.
    struct Layer {
        Layer(WaylandWallpaper& wallpaper, const WaylandOutput& output);
        Layer(const Layer&) = delete;
        Layer& operator=(const Layer&) = delete;
        ~Layer();

        WaylandWallpaper& wallpaper;
        WaylandSurface surface;
        zwlr_layer_surface_v1* layer = nullptr;
    };

    // Every output there is gets its surface, and so does every one that comes. The
    // connection must offer the layer shell.
    explicit WaylandWallpaper(WaylandConnection& connection);

    void OutputAdded(const WaylandOutput& output);
    void OutputRemoved(const WaylandOutput& output);
    // A new output scale: the surfaces on it draw anew at their new buffer size.
    void OutputChanged(const WaylandOutput& output);
    // Takes in the surfaces the compositor closed since the last call.
    void FollowClosed();

    const std::vector<std::unique_ptr<Layer>>& Layers() const { return layers_; }
    // The compositor closed the last surface.
    bool Closed() const { return closed_; }

  private:
    static const zwlr_layer_surface_v1_listener kLayerListener;

    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Layer>> layers_;
    bool closed_seen_ = false;
    bool closed_ = false;
};

}  // namespace platform
