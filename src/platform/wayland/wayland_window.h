// The window: one surface with the xdg-shell role of a toplevel, full screen or not, with the
// compositor's decorations where it offers them. Its size is the compositor's, or the one
// asked for, or one that suits the first output.
#pragma once

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_surface.h"

namespace platform {

class WaylandWindow {
  public:
    // Makes the window (full screen at once if asked), shown at the first picture. The
    // connection must offer xdg-shell.
    WaylandWindow(WaylandConnection& connection, bool full_screen, int width, int height);
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;
    ~WaylandWindow();

    WaylandSurface& Surface() { return surface_; }
    const WaylandSurface& Surface() const { return surface_; }
    // The user closed it.
    bool Closed() const { return closed_; }
    // Between full screen and window.
    void ToggleFullScreen();

  private:
    // The size a window gets when the compositor leaves it to us.
    void DefaultSize(int& width, int& height) const;

    static const xdg_surface_listener kXdgSurfaceListener;
    static const xdg_toplevel_listener kToplevelListener;

    WaylandConnection& connection_;
    int asked_width_;  // 0: none asked for
    int asked_height_;
    WaylandSurface surface_;
    xdg_surface* xdg_surface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    int pending_width_ = 0;
    int pending_height_ = 0;
    bool pending_fullscreen_ = false;
    bool fullscreen_ = false;
    bool closed_ = false;
};

}  // namespace platform
