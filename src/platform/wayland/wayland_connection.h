// The connection to the Wayland compositor: the globals it offers (bound at the versions this
// back end speaks), its outputs as they are plugged in and out, and the waiting for events.
// What the window, the wallpaper and the keyboard make of the globals is theirs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>

#include "platform/wayland/wayland_protocols.h"

namespace platform {

class WaylandConnection;

// An output of the compositor: its scale, its size and rate.
struct WaylandOutput {
    WaylandConnection* connection = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    int scale = 1;
    int mode_width = 0;
    int mode_height = 0;
    int refresh_millihertz = 0;
};

class WaylandConnection {
  public:
    using Time = std::chrono::steady_clock::time_point;

    // What the users of the globals hear of the outputs and the seat, as the events come.
    struct Events {
        // A new output, told at once (its scale and mode come later, with OutputChanged).
        std::function<void(WaylandOutput&)> output_added;
        // An output unplugged, told before it goes.
        std::function<void(WaylandOutput&)> output_removed;
        // An output told its whole state (a new scale or mode, or its first).
        std::function<void(const WaylandOutput&)> output_changed;
        // The seat, bound only when this is set (a wallpaper takes no keys).
        std::function<void(wl_seat*)> seat_added;
    };

    explicit WaylandConnection(Events events) : events_(std::move(events)) {}
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;
    ~WaylandConnection();

    // Connects to the compositor in WAYLAND_DISPLAY and takes in its globals, then what the
    // outputs and the seat say of themselves. On failure false with one line in `error`.
    bool Connect(std::string& error);

    // Takes in every event that has arrived, without waiting. False once the connection is
    // broken.
    bool DispatchWithoutWaiting();
    // Sleeps until an event arrives or `deadline` passes (without one, until an event) and
    // reads it in, not dispatched yet.
    void WaitForEvent(std::optional<Time> deadline);
    // Sleeps until an event arrives or an ending signal comes, however long that takes, and
    // reads it in, not dispatched yet.
    void WaitForEventOrSignal();
    // Sends the requests made, and waits for the compositor to have answered them all.
    bool Roundtrip();
    // Sends the requests made. A full socket keeps them for the next flush.
    void Flush();

    bool Broken() const { return broken_; }
    // Marks the connection broken; false, for returning.
    bool Broke() {
        broken_ = true;
        return false;
    }

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    wl_shm* Shm() const { return shm_; }
    xdg_wm_base* WmBase() const { return wm_base_; }
    zwlr_layer_shell_v1* LayerShell() const { return layer_shell_; }
    zxdg_decoration_manager_v1* DecorationManager() const { return decoration_manager_; }
    wp_viewporter* Viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* FractionalManager() const { return fractional_manager_; }
    const std::list<WaylandOutput>& Outputs() const { return outputs_; }
    std::list<WaylandOutput>& Outputs() { return outputs_; }

  private:
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name);

    static const wl_registry_listener kRegistryListener;
    static const xdg_wm_base_listener kWmBaseListener;
    static const wl_output_listener kOutputListener;

    Events events_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wm_base_ = nullptr;
    zwlr_layer_shell_v1* layer_shell_ = nullptr;
    zxdg_decoration_manager_v1* decoration_manager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_manager_ = nullptr;
    wl_seat* seat_ = nullptr;
    // A list: the listeners hold the address of each output.
    std::list<WaylandOutput> outputs_;
    bool broken_ = false;
};

}  // namespace platform
