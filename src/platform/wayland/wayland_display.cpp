#include "platform/wayland/wayland_display.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_keyboard.h"
#include "platform/wayland/wayland_surface.h"
#include "platform/wayland/wayland_wallpaper.h"
#include "platform/wayland/wayland_window.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The display of either role: the connection, the keyboard where there are keys, and the
// window or the wallpaper, with the count of pictures that tells a surface that missed one.
class NativeDisplay final : public WaylandDisplay {
  public:
    explicit NativeDisplay(const WaylandDisplayOptions& options)
        : options_(options), connection_(ConnectionEvents()) {}

    bool Connect(std::string& error) {
        if (!connection_.Connect(error)) return false;
        if (options_.role == WaylandRole::Wallpaper) {
            if (connection_.LayerShell() == nullptr) {
                error =
                    "--wallpaper needs a Wayland compositor with a background layer "
                    "(wlr-layer-shell), and this one has none";
                return false;
            }
            // From here on every output gets its surface, also the first to come, if the
            // compositor has none yet.
            wallpaper_ = std::make_unique<WaylandWallpaper>(connection_);
        } else {
            if (connection_.WmBase() == nullptr) {
                error = "the Wayland compositor offers no xdg-shell for a window";
                return false;
            }
            window_ = std::make_unique<WaylandWindow>(
                connection_, options_.role == WaylandRole::FullScreen, options_.window_width,
                options_.window_height);
        }
        wl_display_roundtrip(connection_.Display());
        return !connection_.Broken();
    }

    bool Dispatch() override {
        if (!connection_.DispatchWithoutWaiting()) return false;
        keyboard_.RepeatKeys(Clock::now());
        if (wallpaper_) wallpaper_->FollowClosed();
        if (wallpaper_) {
            for (const std::unique_ptr<WaylandWallpaper::Layer>& layer : wallpaper_->Layers()) {
                if (layer->surface.Ready() && layer->surface.picture < pictures_) stale_ = true;
            }
        }
        // A surface that lost what it showed (a new size or scale) takes the last picture
        // again as soon as it is ready, not only with the next frame, which may be a second
        // away: until then the compositor would show the old buffer cut or stretched.
        ForEachSurface([this](const WaylandSurface& s) {
            if (s.Ready() && s.picture > 0 && !s.shown.Remembering()) stale_ = true;
            return false;
        });
        return !connection_.Broken();
    }

    void WaitForEvent(std::optional<Time> deadline) override {
        if (connection_.Broken()) return;
        const std::optional<Time> repeat_due = keyboard_.RepeatDue();
        if (repeat_due && (!deadline || *repeat_due < *deadline)) deadline = repeat_due;
        connection_.WaitForEvent(deadline);
        Dispatch();
    }

    void WaitForEventOrSignal() override {
        connection_.WaitForEventOrSignal();
        Dispatch();
    }

    bool TakeStale() override {
        const bool stale = stale_;
        stale_ = false;
        return stale;
    }

    bool ReadyForPicture() const override {
        return ForEachSurface([](const WaylandSurface& s) { return s.Ready(); });
    }

    bool Unseen(Time now) const override {
        if (ReadyForPicture()) return false;
        return !ForEachSurface([now](const WaylandSurface& s) { return s.WaitingBriefly(now); });
    }

    bool Present(const IndexedView& view) override {
        bool any = false;
        ForEachSurface([&](WaylandSurface& surface) {
            any = surface.Present(view, connection_.Shm(), ScaleOf(surface, connection_.Outputs()),
                                  pictures_ + 1) ||
                  any;
            return false;
        });
        if (any) {
            ++pictures_;
            if (wl_display_flush(connection_.Display()) < 0 && errno != EAGAIN) {
                connection_.Broke();
            }
        }
        return any;
    }

    bool Closed() const override {
        return connection_.Broken() || (window_ && window_->Closed()) ||
               (wallpaper_ && wallpaper_->Closed());
    }
    bool Broken() const override { return connection_.Broken(); }

    double RefreshRate() const override {
        for (const WaylandOutput& output : connection_.Outputs()) {
            if (output.refresh_millihertz > 0) return output.refresh_millihertz / 1000.0;
        }
        return 60;
    }

    void ToggleFullScreen() override {
        if (window_) window_->ToggleFullScreen();
    }

    void SetKeyHandler(KeyHandler handler) override { keyboard_.SetHandler(std::move(handler)); }

  private:
    WaylandConnection::Events ConnectionEvents() {
        WaylandConnection::Events events;
        events.output_added = [this](WaylandOutput& output) {
            // An output plugged in while the wallpaper runs gets its surface at once.
            if (wallpaper_) wallpaper_->OutputAdded(output);
        };
        events.output_removed = [this](WaylandOutput& output) {
            if (wallpaper_) wallpaper_->OutputRemoved(output);
            if (window_) std::erase(window_->Surface().entered, output.output);
        };
        events.output_changed = [this](const WaylandOutput& output) {
            // A new output scale: the surfaces on it draw anew at their new buffer size.
            if (wallpaper_) wallpaper_->OutputChanged(output);
            if (window_) window_->Surface().shown.Forget();
        };
        // A wallpaper takes no keys.
        if (options_.role != WaylandRole::Wallpaper) {
            events.seat_added = [this](wl_seat* seat) { keyboard_.Follow(seat); };
        }
        return events;
    }

    // Calls `f` on the window's surface or on each of the wallpaper's, in order, until one
    // says true; says whether one did.
    template <typename Function>
    bool ForEachSurface(Function&& f) {
        if (window_) return f(window_->Surface());
        if (wallpaper_) {
            for (const std::unique_ptr<WaylandWallpaper::Layer>& layer : wallpaper_->Layers()) {
                if (f(layer->surface)) return true;
            }
        }
        return false;
    }
    template <typename Function>
    bool ForEachSurface(Function&& f) const {
        if (window_) return f(std::as_const(window_->Surface()));
        if (wallpaper_) {
            for (const std::unique_ptr<WaylandWallpaper::Layer>& layer : wallpaper_->Layers()) {
                if (f(std::as_const(layer->surface))) return true;
            }
        }
        return false;
    }

    // In this order: the surfaces go before the keyboard, and both before the connection.
    WaylandDisplayOptions options_;
    WaylandConnection connection_;
    WaylandKeyboard keyboard_;
    std::unique_ptr<WaylandWindow> window_;
    std::unique_ptr<WaylandWallpaper> wallpaper_;
    std::uint64_t pictures_ = 0;  // pictures handed to the compositor
    bool stale_ = false;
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
