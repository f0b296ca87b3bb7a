#include "platform/wayland/wayland_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

#include "platform/machine.h"
#include "platform/picture_scaler.h"
#include "platform/termination.h"

// The protocols' code, written by wayland-scanner at build time.
#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
// The layer shell names an argument "namespace", which C++ keeps for itself: the header is
// read with that word renamed.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The fractional scale's unit: the compositor says the scale in 120ths.
constexpr int kFractionalScaleUnit = 120;
// How long a surface may wait for its frame callback and still count as seen: a shown one
// gets it at the compositor's next refresh, a few tens of milliseconds on a busy machine.
constexpr auto kUnseenAfter = std::chrono::milliseconds(250);

// One wl_shm buffer of XRGB pixels in memory of its own.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;           // the compositor holds it until it releases it
    bool borders_drawn = false;  // the black around the picture is in it already

    ~ShmBuffer() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (pixels != nullptr) munmap(pixels, bytes);
    }
};

const wl_buffer_listener kBufferListener = {
    [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

std::unique_ptr<ShmBuffer> MakeBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("chromaswirler-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto made = std::make_unique<ShmBuffer>();
    made->pixels = pixels;
    made->bytes = bytes;
    made->width = width;
    made->height = height;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    made->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
    return made;
}

class NativeDisplay;

// An output of the compositor: its scale, its size and rate, and (as a wallpaper) the
// surface drawn on it.
struct Output {
    NativeDisplay* display = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's
    int scale = 1;
    int mode_width = 0;
    int mode_height = 0;
    int refresh_millihertz = 0;
};

// A surface that shows the picture: the window's, or a wallpaper's on one output.
struct Surface {
    NativeDisplay* display = nullptr;
    Output* output = nullptr;  // the wallpaper's output
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    wl_callback* frame = nullptr;  // the callback of the last picture, until it comes
    std::chrono::steady_clock::time_point frame_asked{};  // when that picture went
    int width = 0;  // the size in surface coordinates, once configured
    int height = 0;
    int fractional_scale = 0;         // in 120ths; 0 until the compositor says one
    std::vector<wl_output*> entered;  // the outputs it is shown on, as the compositor says
    bool configured = false;
    bool closed = false;
    std::uint64_t picture = 0;  // the number of the last picture it took
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers;
    PictureScaler scaler;
    ShownState shown;

    ~Surface() {
        if (frame != nullptr) wl_callback_destroy(frame);
        if (fractional != nullptr) wp_fractional_scale_v1_destroy(fractional);
        if (viewport != nullptr) wp_viewport_destroy(viewport);
        if (layer != nullptr) zwlr_layer_surface_v1_destroy(layer);
        if (surface != nullptr) wl_surface_destroy(surface);
    }

    bool Ready() const { return configured && !closed && frame == nullptr && width > 0; }
};

class NativeDisplay final : public WaylandDisplay {
  public:
    explicit NativeDisplay(const WaylandDisplayOptions& options) : options_(options) {}

    ~NativeDisplay() override {
        surfaces_.clear();
        // The roles go before the surface they were given to.
        if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
        if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
        if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
        window_.reset();
        if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
        if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
        if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
        if (xkb_ != nullptr) xkb_context_unref(xkb_);
        for (Output& output : outputs_) wl_output_destroy(output.output);
        if (seat_ != nullptr) wl_seat_destroy(seat_);
        if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
        if (decoration_manager_ != nullptr) {
            zxdg_decoration_manager_v1_destroy(decoration_manager_);
        }
        if (fractional_manager_ != nullptr) {
            wp_fractional_scale_manager_v1_destroy(fractional_manager_);
        }
        if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
        if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        if (display_ != nullptr) wl_display_disconnect(display_);
    }

    bool Connect(std::string& error) {
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) {
            const char* name = std::getenv("WAYLAND_DISPLAY");
            error = std::string("cannot reach the Wayland compositor '") +
                    (name != nullptr ? name : "") + "'";
            return false;
        }
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // The globals, then what the outputs and the seat say of themselves.
        wl_display_roundtrip(display_);
        wl_display_roundtrip(display_);
        if (compositor_ == nullptr || shm_ == nullptr) {
            error = "the Wayland compositor offers no wl_compositor or wl_shm";
            return false;
        }
        if (options_.role == WaylandRole::Wallpaper) {
            if (layer_shell_ == nullptr) {
                error =
                    "--wallpaper needs a Wayland compositor with a background layer "
                    "(wlr-layer-shell), and this one has none";
                return false;
            }
            // From here on every output gets its surface, also the first to come, if the
            // compositor has none yet.
            wallpaper_started_ = true;
            for (Output& output : outputs_) AddWallpaper(output);
        } else {
            if (wm_base_ == nullptr) {
                error = "the Wayland compositor offers no xdg-shell for a window";
                return false;
            }
            MakeWindow();
        }
        wl_display_roundtrip(display_);
        return !broken_;
    }

    bool Dispatch() override {
        if (broken_) return false;
        if (wl_display_dispatch_pending(display_) < 0) return Broke();
        // Read what the socket holds without blocking.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return Broke();
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return Broke();
        }
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
            if (wl_display_read_events(display_) < 0) return Broke();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0) return Broke();
        RepeatKeys(Clock::now());
        FollowClosedWallpapers();
        for (const std::unique_ptr<Surface>& surface : surfaces_) {
            if (surface->Ready() && surface->picture < pictures_) stale_ = true;
        }
        return !broken_;
    }

    void WaitForEvent(std::optional<Time> deadline) override {
        if (broken_) return;
        if (repeat_due_ && (!deadline || *repeat_due_ < *deadline)) deadline = repeat_due_;
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) {
                Broke();
                return;
            }
        }
        wl_display_flush(display_);
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000 * 1000));
        }
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = poll(&fd, 1, timeout);
        if (ready > 0 && (fd.revents & POLLIN)) {
            if (wl_display_read_events(display_) < 0) {
                Broke();
                return;
            }
        } else {
            wl_display_cancel_read(display_);
            if (ready > 0 && (fd.revents & (POLLERR | POLLHUP))) {
                Broke();
                return;
            }
        }
        Dispatch();
    }

    void WaitForEventOrSignal() override {
        // The ending signals are held back from the test until the sleep, which lets them in
        // again: one that comes in between still wakes it, none is slept through.
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &ending, &before);
        while (!broken_ && !TerminationSignalArrived() && !Machine::EndRequested()) {
            while (wl_display_prepare_read(display_) != 0) {
                if (wl_display_dispatch_pending(display_) < 0) {
                    Broke();
                    break;
                }
            }
            if (broken_) break;
            wl_display_flush(display_);
            pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
            // A second at most: an end asked for by another thread is seen within it.
            const timespec second{1, 0};
            const int ready = ppoll(&fd, 1, &second, &before);
            if (ready > 0 && (fd.revents & POLLIN)) {
                if (wl_display_read_events(display_) < 0) Broke();
                break;
            }
            wl_display_cancel_read(display_);
            if (ready > 0) {  // hung up or failed
                Broke();
                break;
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        Dispatch();
    }

    bool TakeStale() override {
        const bool stale = stale_;
        stale_ = false;
        return stale;
    }

    bool ReadyForPicture() const override {
        if (window_) return window_->Ready();
        return std::any_of(surfaces_.begin(), surfaces_.end(),
                           [](const std::unique_ptr<Surface>& s) { return s->Ready(); });
    }

    bool Unseen(Time now) const override {
        if (ReadyForPicture()) return false;
        const auto waiting_briefly = [now](const Surface& s) {
            return !s.closed && s.frame != nullptr && now - s.frame_asked < kUnseenAfter;
        };
        if (window_) return !waiting_briefly(*window_);
        return std::none_of(surfaces_.begin(), surfaces_.end(),
                            [&](const std::unique_ptr<Surface>& s) { return waiting_briefly(*s); });
    }

    bool Present(const IndexedView& view) override {
        bool any = false;
        if (window_) {
            any = PresentOn(*window_, view);
        } else {
            for (const std::unique_ptr<Surface>& surface : surfaces_) {
                any = PresentOn(*surface, view) || any;
            }
        }
        if (any) {
            ++pictures_;
            if (wl_display_flush(display_) < 0 && errno != EAGAIN) Broke();
        }
        return any;
    }

    bool Closed() const override { return broken_ || closed_; }
    bool Broken() const override { return broken_; }

    double RefreshRate() const override {
        for (const Output& output : outputs_) {
            if (output.refresh_millihertz > 0) return output.refresh_millihertz / 1000.0;
        }
        return 60;
    }

    void ToggleFullScreen() override {
        if (toplevel_ == nullptr) return;
        if (fullscreen_) {
            xdg_toplevel_unset_fullscreen(toplevel_);
        } else {
            xdg_toplevel_set_fullscreen(toplevel_, nullptr);
        }
        wl_display_flush(display_);
    }

    void SetKeyHandler(KeyHandler handler) override { key_handler_ = std::move(handler); }

  private:
    bool Broke() {
        broken_ = true;
        return false;
    }

    // ---- The registry: what the compositor offers.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<NativeDisplay*>(data);
        const std::string_view which(interface);
        const auto bind = [&](const wl_interface* type, std::uint32_t highest) {
            return wl_registry_bind(registry, name, type, std::min(version, highest));
        };
        if (which == wl_compositor_interface.name) {
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (which == wl_shm_interface.name) {
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (which == xdg_wm_base_interface.name) {
            self->wm_base_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
            xdg_wm_base_add_listener(self->wm_base_, &kWmBaseListener, self);
        } else if (which == zwlr_layer_shell_v1_interface.name) {
            self->layer_shell_ =
                static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
        } else if (which == zxdg_decoration_manager_v1_interface.name) {
            self->decoration_manager_ = static_cast<zxdg_decoration_manager_v1*>(
                bind(&zxdg_decoration_manager_v1_interface, 1));
        } else if (which == wp_viewporter_interface.name) {
            self->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        } else if (which == wp_fractional_scale_manager_v1_interface.name) {
            self->fractional_manager_ = static_cast<wp_fractional_scale_manager_v1*>(
                bind(&wp_fractional_scale_manager_v1_interface, 1));
        } else if (which == wl_seat_interface.name) {
            // A wallpaper takes no keys.
            if (self->options_.role != WaylandRole::Wallpaper && self->seat_ == nullptr) {
                self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
                wl_seat_add_listener(self->seat_, &kSeatListener, self);
            }
        } else if (which == wl_output_interface.name) {
            Output& output = self->outputs_.emplace_back();
            output.display = self;
            output.name = name;
            output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(output.output, &kOutputListener, &output);
            // An output plugged in while the wallpaper runs gets its surface at once.
            if (self->wallpaper_started_) self->AddWallpaper(output);
        }
    }

    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<NativeDisplay*>(data);
        const auto output = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                                         [&](const Output& o) { return o.name == name; });
        if (output == self->outputs_.end()) return;
        // The output's wallpaper goes with it: that is no close of the run.
        std::erase_if(self->surfaces_,
                      [&](const std::unique_ptr<Surface>& s) { return s->output == &*output; });
        if (self->window_) std::erase(self->window_->entered, output->output);
        wl_output_destroy(output->output);
        self->outputs_.erase(output);
    }

    static const wl_registry_listener kRegistryListener;

    static const xdg_wm_base_listener kWmBaseListener;

    // ---- Outputs.
    static const wl_output_listener kOutputListener;

    void OutputChanged(const Output& output) {
        // A new output scale: the surfaces on it draw anew at their new buffer size.
        for (const std::unique_ptr<Surface>& surface : surfaces_) {
            if (surface->output == &output) surface->shown.Forget();
        }
        if (window_) window_->shown.Forget();
    }

    // ---- The surfaces.
    std::unique_ptr<Surface> MakeSurface() {
        auto surface = std::make_unique<Surface>();
        surface->display = this;
        surface->surface = wl_compositor_create_surface(compositor_);
        wl_surface_add_listener(surface->surface, &kSurfaceListener, surface.get());
        if (viewporter_ != nullptr) {
            surface->viewport = wp_viewporter_get_viewport(viewporter_, surface->surface);
            if (fractional_manager_ != nullptr) {
                surface->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
                    fractional_manager_, surface->surface);
                wp_fractional_scale_v1_add_listener(surface->fractional, &kFractionalListener,
                                                    surface.get());
            }
        }
        return surface;
    }

    static const wl_surface_listener kSurfaceListener;

    static const wp_fractional_scale_v1_listener kFractionalListener;

    // The scale of buffer pixels to surface coordinates, in 120ths: the compositor's
    // fractional scale where it says one, else the largest whole scale of the outputs.
    int ScaleOf(const Surface& surface) const {
        if (surface.fractional_scale > 0 && surface.viewport != nullptr) {
            return surface.fractional_scale;
        }
        int scale = 1;
        if (surface.output != nullptr) {
            scale = surface.output->scale;
        } else {
            // The largest scale of the outputs the window is on (of all, until it is on one):
            // sharp where it is densest, and never doubled by the compositor.
            for (const Output& output : outputs_) {
                const bool on_it = std::find(surface.entered.begin(), surface.entered.end(),
                                             output.output) != surface.entered.end();
                if (on_it || surface.entered.empty()) scale = std::max(scale, output.scale);
            }
        }
        return scale * kFractionalScaleUnit;
    }

    void MakeWindow() {
        window_ = MakeSurface();
        Surface& surface = *window_;
        xdg_surface_ = xdg_wm_base_get_xdg_surface(wm_base_, surface.surface);
        xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
        toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
        xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
        xdg_toplevel_set_title(toplevel_, "Chromaswirler");
        xdg_toplevel_set_app_id(toplevel_, "chromaswirler");
        if (decoration_manager_ != nullptr) {
            decoration_ =
                zxdg_decoration_manager_v1_get_toplevel_decoration(decoration_manager_, toplevel_);
            zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                                 ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        }
        if (options_.role == WaylandRole::FullScreen)
            xdg_toplevel_set_fullscreen(toplevel_, nullptr);
        wl_surface_commit(surface.surface);
    }

    // The size a window gets when the compositor leaves it to us: the size asked for, else
    // the largest multiple of 320 x 240 that leaves some of the output free.
    void DefaultWindowSize(int& width, int& height) const {
        if (options_.window_width > 0 && options_.window_height > 0) {
            width = options_.window_width;
            height = options_.window_height;
            return;
        }
        int usable_width = 1024;
        int usable_height = 768;
        if (!outputs_.empty() && outputs_.front().mode_width > 0) {
            usable_width = outputs_.front().mode_width / outputs_.front().scale;
            usable_height = outputs_.front().mode_height / outputs_.front().scale;
        }
        for (int scale = 4; scale >= 1; --scale) {
            width = 320 * scale;
            height = 240 * scale;
            if (width * 10 <= usable_width * 9 && height * 10 <= usable_height * 9) return;
        }
    }

    static const xdg_surface_listener kXdgSurfaceListener;

    static const xdg_toplevel_listener kToplevelListener;

    void AddWallpaper(Output& output) {
        std::unique_ptr<Surface> surface = MakeSurface();
        surface->output = &output;
        surface->layer = zwlr_layer_shell_v1_get_layer_surface(
            layer_shell_, surface->surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
            "wallpaper");
        zwlr_layer_surface_v1_add_listener(surface->layer, &kLayerListener, surface.get());
        zwlr_layer_surface_v1_set_anchor(surface->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(surface->layer, 0, 0);
        // Under the panels too, and never in the way of the keyboard.
        zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            surface->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // Clicks go through to the desktop.
        wl_region* empty = wl_compositor_create_region(compositor_);
        wl_surface_set_input_region(surface->surface, empty);
        wl_region_destroy(empty);
        wl_surface_commit(surface->surface);
        surfaces_.push_back(std::move(surface));
    }

    static const zwlr_layer_surface_v1_listener kLayerListener;

    // A wallpaper surface the compositor closed: if its output went too (unplugged), the
    // registry says so right after, and the surface goes with the output; a surface closed on
    // an output that stays was taken away on purpose, which ends the run once none is left.
    void FollowClosedWallpapers() {
        if (!closed_seen_ || broken_) return;
        closed_seen_ = false;
        if (wl_display_roundtrip(display_) < 0) {
            Broke();
            return;
        }
        const auto closed_count =
            std::erase_if(surfaces_, [](const std::unique_ptr<Surface>& s) { return s->closed; });
        if (closed_count > 0 && surfaces_.empty()) closed_ = true;
    }

    static const wl_callback_listener kFrameListener;

    bool PresentOn(Surface& surface, const IndexedView& view) {
        if (!surface.Ready() || surface.shown.SameAs(view)) return false;
        const int scale = ScaleOf(surface);
        const bool whole = scale % kFractionalScaleUnit == 0;
        const int buffer_width = BufferPixels(surface.width, scale);
        const int buffer_height = BufferPixels(surface.height, scale);
        ShmBuffer* target = nullptr;
        for (std::unique_ptr<ShmBuffer>& buffer : surface.buffers) {
            if (buffer && buffer->busy) continue;
            if (!buffer || buffer->width != buffer_width || buffer->height != buffer_height) {
                buffer = MakeBuffer(shm_, buffer_width, buffer_height);
                if (!buffer) return false;
            }
            target = buffer.get();
            break;
        }
        // Both still with the compositor: this picture waits for the next refresh.
        if (target == nullptr) return false;

        const DisplayRect rect = FourByThreeRect(buffer_width, buffer_height);
        auto* pixels = static_cast<std::uint8_t*>(target->pixels);
        const int pitch = buffer_width * 4;
        if (!target->borders_drawn) {
            std::memset(pixels, 0, target->bytes);
            target->borders_drawn = true;
        }
        if (rect.width > 0 && rect.height > 0) {
            const PixelLookup lookup = BuildPixelLookup(*view.registers, PixelLayout{});
            surface.scaler.Scale(view, lookup,
                                 pixels + static_cast<std::size_t>(rect.y) * pitch + rect.x * 4,
                                 pitch, rect.width, rect.height);
        }
        if (surface.viewport != nullptr && !whole) {
            wl_surface_set_buffer_scale(surface.surface, 1);
            wp_viewport_set_destination(surface.viewport, surface.width, surface.height);
        } else {
            if (surface.viewport != nullptr) wp_viewport_set_destination(surface.viewport, -1, -1);
            wl_surface_set_buffer_scale(surface.surface, scale / kFractionalScaleUnit);
        }
        wl_surface_attach(surface.surface, target->buffer, 0, 0);
        wl_surface_damage_buffer(surface.surface, 0, 0, buffer_width, buffer_height);
        surface.frame = wl_surface_frame(surface.surface);
        surface.frame_asked = Clock::now();
        wl_callback_add_listener(surface.frame, &kFrameListener, &surface);
        wl_surface_commit(surface.surface);
        target->busy = true;
        surface.shown.Remember(view);
        surface.picture = pictures_ + 1;
        return true;
    }

    // ---- The keyboard.
    static const wl_seat_listener kSeatListener;

    void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED) return;
        if (xkb_ == nullptr) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // The keymap's text ends in a zero within `size`.
        xkb_keymap* keymap =
            xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text),
                                       XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
        if (keymap == nullptr) return;
        if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
        if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
        xkb_keymap_ = keymap;
        xkb_state_ = xkb_state_new(keymap);
    }

    WaylandKey KeyOf(std::uint32_t code, bool repeat) const {
        WaylandKey key;
        key.keysym = xkb_state_key_get_one_sym(xkb_state_, code);
        std::array<char, 64> text{};
        xkb_state_key_get_utf8(xkb_state_, code, text.data(), text.size());
        key.text = text.data();
        key.alt = xkb_state_mod_name_is_active(xkb_state_, XKB_MOD_NAME_ALT,
                                               XKB_STATE_MODS_EFFECTIVE) > 0;
        key.shift = xkb_state_mod_name_is_active(xkb_state_, XKB_MOD_NAME_SHIFT,
                                                 XKB_STATE_MODS_EFFECTIVE) > 0;
        key.repeat = repeat;
        return key;
    }

    void Key(std::uint32_t key, std::uint32_t state) {
        if (xkb_state_ == nullptr) return;
        const std::uint32_t code = key + 8;  // evdev codes are XKB's less 8
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
            if (key_handler_) key_handler_(KeyOf(code, false));
            if (repeat_rate_ > 0 && xkb_keymap_key_repeats(xkb_keymap_, code)) {
                repeat_code_ = code;
                repeat_due_ = Clock::now() + std::chrono::milliseconds(repeat_delay_);
            } else {
                repeat_due_.reset();
            }
        } else if (code == repeat_code_) {
            repeat_due_.reset();
        }
    }

    // A held key types again after the delay, at the compositor's rate.
    void RepeatKeys(Time now) {
        while (repeat_due_ && *repeat_due_ <= now && xkb_state_ != nullptr) {
            if (key_handler_) key_handler_(KeyOf(repeat_code_, true));
            *repeat_due_ += std::chrono::microseconds(1000000 / repeat_rate_);
            // After a long stall the repeats start again from now rather than all at once.
            if (*repeat_due_ < now) *repeat_due_ = now;
            if (!repeat_due_) break;
        }
    }

    static const wl_keyboard_listener kKeyboardListener;

    WaylandDisplayOptions options_;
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
    std::list<Output> outputs_;

    // The window.
    std::unique_ptr<Surface> window_;
    xdg_surface* xdg_surface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    int pending_width_ = 0;
    int pending_height_ = 0;
    bool pending_fullscreen_ = false;
    bool fullscreen_ = false;

    // The wallpaper.
    std::vector<std::unique_ptr<Surface>> surfaces_;
    bool wallpaper_started_ = false;
    bool closed_seen_ = false;

    // The keyboard.
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* xkb_keymap_ = nullptr;
    xkb_state* xkb_state_ = nullptr;
    KeyHandler key_handler_;
    int repeat_rate_ = 0;   // repeats a second; 0: none
    int repeat_delay_ = 0;  // milliseconds before the first
    std::uint32_t repeat_code_ = 0;
    std::optional<Time> repeat_due_;

    std::uint64_t pictures_ = 0;  // pictures handed to the compositor
    bool stale_ = false;
    bool closed_ = false;
    bool broken_ = false;
};

const wl_registry_listener NativeDisplay::kRegistryListener = {Global, GlobalRemove};

const xdg_wm_base_listener NativeDisplay::kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener NativeDisplay::kOutputListener = {
    // geometry
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    // mode
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
       std::int32_t refresh) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* output = static_cast<Output*>(data);
        output->mode_width = width;
        output->mode_height = height;
        output->refresh_millihertz = refresh;
    },
    // done
    [](void* data, wl_output*) {
        auto* output = static_cast<Output*>(data);
        output->display->OutputChanged(*output);
    },
    // scale
    [](void* data, wl_output*, std::int32_t factor) {
        static_cast<Output*>(data)->scale = std::max(1, factor);
    },
    // name and description: outputs are bound at a version that has neither
    nullptr,
    nullptr,
};

const wl_surface_listener NativeDisplay::kSurfaceListener = {
    // enter: the window's buffer scale follows the outputs it is on
    [](void* data, wl_surface*, wl_output* output) {
        auto* surface = static_cast<Surface*>(data);
        surface->entered.push_back(output);
        surface->shown.Forget();
    },
    // leave
    [](void* data, wl_surface*, wl_output* output) {
        auto* surface = static_cast<Surface*>(data);
        std::erase(surface->entered, output);
        surface->shown.Forget();
    },
};

const wp_fractional_scale_v1_listener NativeDisplay::kFractionalListener = {
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        auto* surface = static_cast<Surface*>(data);
        surface->fractional_scale = static_cast<int>(scale);
        surface->shown.Forget();
    },
};

const xdg_surface_listener NativeDisplay::kXdgSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
        auto* self = static_cast<NativeDisplay*>(data);
        xdg_surface_ack_configure(surface, serial);
        Surface& window = *self->window_;
        int width = self->pending_width_;
        int height = self->pending_height_;
        if (width <= 0 || height <= 0) self->DefaultWindowSize(width, height);
        if (width != window.width || height != window.height) window.shown.Forget();
        window.width = width;
        window.height = height;
        window.configured = true;
        self->fullscreen_ = self->pending_fullscreen_;
    },
};

const xdg_toplevel_listener NativeDisplay::kToplevelListener = {
    // configure
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        auto* self = static_cast<NativeDisplay*>(data);
        self->pending_width_ = width;
        self->pending_height_ = height;
        self->pending_fullscreen_ = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) self->pending_fullscreen_ = true;
        }
    },
    // close
    [](void* data, xdg_toplevel*) { static_cast<NativeDisplay*>(data)->closed_ = true; },
    // configure_bounds and wm_capabilities: bound at a version that has neither
    nullptr,
    nullptr,
};

const zwlr_layer_surface_v1_listener NativeDisplay::kLayerListener = {
    // configure
    [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
       std::uint32_t height) {
        auto* surface = static_cast<Surface*>(data);
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (static_cast<int>(width) != surface->width ||
            static_cast<int>(height) != surface->height) {
            surface->shown.Forget();
        }
        surface->width = static_cast<int>(width);
        surface->height = static_cast<int>(height);
        surface->configured = true;
    },
    // closed
    [](void* data, zwlr_layer_surface_v1*) {
        auto* surface = static_cast<Surface*>(data);
        surface->closed = true;
        surface->display->closed_seen_ = true;
    },
};

const wl_callback_listener NativeDisplay::kFrameListener = {
    [](void* data, wl_callback* callback, std::uint32_t) {
        auto* surface = static_cast<Surface*>(data);
        wl_callback_destroy(callback);
        surface->frame = nullptr;
    },
};

const wl_seat_listener NativeDisplay::kSeatListener = {
    // capabilities
    [](void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<NativeDisplay*>(data);
        const bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (has_keyboard && self->keyboard_ == nullptr) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
        } else if (!has_keyboard && self->keyboard_ != nullptr) {
            wl_keyboard_release(self->keyboard_);
            self->keyboard_ = nullptr;
            self->repeat_due_.reset();
        }
    },
    // name
    [](void*, wl_seat*, const char*) {},
};

const wl_keyboard_listener NativeDisplay::kKeyboardListener = {
    // keymap
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        static_cast<NativeDisplay*>(data)->TakeKeymap(format, fd, size);
    },
    // enter
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    // leave: a key held when the focus goes types no more
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        static_cast<NativeDisplay*>(data)->repeat_due_.reset();
    },
    // key
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
       std::uint32_t state) { static_cast<NativeDisplay*>(data)->Key(key, state); },
    // modifiers
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<NativeDisplay*>(data);
        if (self->xkb_state_ == nullptr) return;
        xkb_state_update_mask(self->xkb_state_, depressed, latched, locked, 0, 0, group);
    },
    // repeat_info
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        auto* self = static_cast<NativeDisplay*>(data);
        self->repeat_rate_ = std::max(0, rate);
        self->repeat_delay_ = std::max(0, delay);
        if (self->repeat_rate_ == 0) self->repeat_due_.reset();
    },
};

}  // namespace

int BufferPixels(int surface_units, int scale_120ths) {
    // Exact in integers: the product is far from overflowing for any surface there is.
    return static_cast<int>((static_cast<long long>(surface_units) * scale_120ths + 60) / 120);
}

std::unique_ptr<WaylandDisplay> WaylandDisplay::Open(const WaylandDisplayOptions& options,
                                                     std::string& error) {
    auto display = std::make_unique<NativeDisplay>(options);
    if (!display->Connect(error)) {
        if (error.empty()) error = "the Wayland compositor closed the connection";
        return nullptr;
    }
    return display;
}

}  // namespace platform
