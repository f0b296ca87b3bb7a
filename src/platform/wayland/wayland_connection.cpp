/*
 * Keeps one client connection to the compositor: it binds the globals the registry announces,
 * follows outputs as they come and go, and moves events from the socket to the listeners. Connect
 * has to succeed first, since its roundtrips fill the pointers the users take. The waiting methods
 * end by reading new events into the queue, and the handlers for those run at the next dispatch. A
 * failure while dispatching or waiting sets broken_, after which these methods return without
 * touching the socket.
 */
#include "platform/wayland/wayland_connection.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/machine.h"
#include "platform/termination.h"

namespace platform {

using Clock = std::chrono::steady_clock;

// The objects go before the display, because destroying one still uses the connection it belongs
// to. The null checks also cover a Connect that failed half way and globals that were not offered.
WaylandConnection::~WaylandConnection() {
    for (WaylandOutput& output : outputs_) wl_output_destroy(output.output);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
    if (decoration_manager_ != nullptr) zxdg_decoration_manager_v1_destroy(decoration_manager_);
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

bool WaylandConnection::Connect(std::string& error) {
    // With a null name libwayland goes by the environment and falls back to wayland-0, so the
    // message quotes an empty name when the variable is unset.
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
    // The first roundtrip runs Global, which only sends the binds; the events of the newly bound
    // objects need this second one.
    wl_display_roundtrip(display_);
    // Every role needs these two. The other globals may stay null, and the caller checks for the
    // shell its role requires.
    if (compositor_ == nullptr || shm_ == nullptr) {
        error = "the Wayland compositor offers no wl_compositor or wl_shm";
        return false;
    }
    return true;
}

bool WaylandConnection::DispatchWithoutWaiting() {
    if (broken_) return false;
    if (wl_display_dispatch_pending(display_) < 0) return Broke();
    // Read what the socket holds without blocking.
    while (wl_display_prepare_read(display_) != 0) {
        // prepare_read refuses while events are queued, so the queue is emptied first. Once it
        // succeeds, each path must either read or cancel, or other readers of the display would
        // hang.
        if (wl_display_dispatch_pending(display_) < 0) return Broke();
    }
    // EAGAIN means only that the socket is full: the requests stay buffered, and the connection is
    // still good.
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
    // Reading only filled the queue; the listeners run here.
    if (wl_display_dispatch_pending(display_) < 0) return Broke();
    return true;
}

void WaylandConnection::WaitForEvent(std::optional<Time> deadline) {
    if (broken_) return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            Broke();
            return;
        }
    }
    wl_display_flush(display_);
    int timeout = -1;
    if (deadline) {
        // Rounded up so that poll does not wake just short of the deadline: 0.4 ms left becomes 1
        // ms. A deadline already past gives 0, and the upper bound, 1000 seconds, keeps the value
        // within an int, so a farther deadline wakes early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000 * 1000));
    }
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&fd, 1, timeout);
    if (ready > 0 && (fd.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) Broke();
    } else {
        wl_display_cancel_read(display_);
        // POLLIN was tested first, so data that came along with a hang-up is still read. A timeout
        // or an interrupted poll is no failure.
        if (ready > 0 && (fd.revents & (POLLERR | POLLHUP))) Broke();
    }
}

void WaylandConnection::WaitForEventOrSignal() {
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
                // This leaves only the inner loop; the test after it leaves the outer one. No read
                // was prepared here, so there is none to cancel.
                break;
            }
        }
        if (broken_) break;
        wl_display_flush(display_);
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        // A second at most: an end asked for by another thread is seen within it.
        const timespec second{1, 0};
        // The caller's mask holds just for the sleep. A signal pending since the loop's test
        // interrupts it at once with -1, the read is cancelled and the test runs again, as it does
        // after a timeout.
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
    // Every way out of the loop passes here, so the caller gets its own signal mask back.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Events that come in meanwhile are dispatched too, so listeners can run inside this call.
bool WaylandConnection::Roundtrip() {
    return wl_display_roundtrip(display_) >= 0;
}

void WaylandConnection::Flush() {
    wl_display_flush(display_);
}

void WaylandConnection::Global(void* data, wl_registry* registry, std::uint32_t name,
                               const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandConnection*>(data);
    const std::string_view which(interface);
    // Binding above the offered version is a protocol error, so the lower one counts: with a
    // highest of 4, an offer of 6 binds 4 and an offer of 3 binds 3.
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
        // Only the first seat is taken; later ones are passed over.
        if (self->events_.seat_added && self->seat_ == nullptr) {
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            self->events_.seat_added(self->seat_);
        }
    } else if (which == wl_output_interface.name) {
        WaylandOutput& output = self->outputs_.emplace_back();
        output.connection = self;
        output.name = name;
        // Version 2 brings the scale and done events. From version 4 on, name and description
        // would arrive too, and their handlers below are null.
        output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output.output, &kOutputListener, &output);
        if (self->events_.output_added) self->events_.output_added(output);
    }
}

void WaylandConnection::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<WaylandConnection*>(data);
    // The registry gives just a number, whatever the kind of global, so one that matches no output
    // is ignored.
    const auto output = std::find_if(self->outputs_.begin(), self->outputs_.end(),
                                     [&](const WaylandOutput& o) { return o.name == name; });
    if (output == self->outputs_.end()) return;
    // The handler comes first, while the output and its proxy still exist for it to look up.
    if (self->events_.output_removed) self->events_.output_removed(*output);
    wl_output_destroy(output->output);
    self->outputs_.erase(output);
}

const wl_registry_listener WaylandConnection::kRegistryListener = {Global, GlobalRemove};

// An unanswered ping can make the compositor treat the window as hung, so the answer goes out from
// whichever call dispatches it.
const xdg_wm_base_listener WaylandConnection::kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_output_listener WaylandConnection::kOutputListener = {
    // geometry
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    // mode
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
       std::int32_t refresh) {
        // A compositor may also list modes that are not in use.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* output = static_cast<WaylandOutput*>(data);
        output->mode_width = width;
        output->mode_height = height;
        output->refresh_millihertz = refresh;
    },
    // done
    [](void* data, wl_output*) {
        auto* output = static_cast<WaylandOutput*>(data);
        const Events& events = output->connection->events_;
        // Mode and scale only store their values; done closes the group, so the handler sees them
        // together.
        if (events.output_changed) events.output_changed(*output);
    },
    // scale
    [](void* data, wl_output*, std::int32_t factor) {
        // Held at 1 or more, whatever the compositor sends.
        static_cast<WaylandOutput*>(data)->scale = std::max(1, factor);
    },
    // name and description: outputs are bound at a version that has neither
    nullptr,
    nullptr,
};

}  // namespace platform
