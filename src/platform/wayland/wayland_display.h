// The display of a Wayland compositor, spoken to natively: a window (xdg-shell, full screen
// or not) that takes keys, or a live wallpaper, one background-layer surface on every output
// (wlr-layer-shell), plugged-in outputs gaining one and unplugged ones losing theirs.
//
// Pictures go into shared-memory buffers, two a surface, written on the processor at the
// surface's size in buffer pixels (output scale and fractional scale honoured): the picture
// stretched nearest-neighbour over the largest centred 4:3 rectangle, black around it.
// A surface takes a new picture only once the compositor has called back for the last one
// (its frame callback): a hidden or covered surface gets no callbacks and so is drawn into
// no more, and the machine, which waits for a surface to take its picture, waits too.
//
// No idle inhibitor is ever made: the screen saver and the locker keep their say.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/presentation.h"

namespace platform {

enum class WaylandRole : std::uint8_t { Window, FullScreen, Wallpaper };

struct WaylandDisplayOptions {
    WaylandRole role = WaylandRole::Window;
    // The window's size when not full screen; 0 picks one that suits the output.
    int window_width = 0;
    int window_height = 0;
};

// One key pressed (or repeated while held) on the window's keyboard.
struct WaylandKey {
    std::uint32_t keysym = 0;  // xkb_keysym_t
    std::string text;          // the UTF-8 text it types, empty for none
    bool alt = false;
    bool shift = false;
    bool repeat = false;
};

// How many buffer pixels cover `surface_units` of a surface shown at a scale of
// `scale_120ths` / 120 (the unit of the fractional-scale protocol; whole scales are multiples
// of 120): the product, rounded half up, as the protocol asks.
int BufferPixels(int surface_units, int scale_120ths);

class WaylandDisplay {
  public:
    using Time = std::chrono::steady_clock::time_point;
    using KeyHandler = std::function<void(const WaylandKey&)>;

    // Connects to the compositor in WAYLAND_DISPLAY and makes the window or the wallpaper's
    // surfaces. Nothing is shown until the first Present. On failure returns nullptr with one
    // line in `error` (no compositor, or one without the shell the role needs).
    static std::unique_ptr<WaylandDisplay> Open(const WaylandDisplayOptions& options,
                                                std::string& error);
    virtual ~WaylandDisplay() = default;

    // Takes in every event that has arrived, without waiting; key presses go to the handler.
    // False once the connection is broken.
    virtual bool Dispatch() = 0;
    // Sleeps until an event arrives or `deadline` passes (without one, until an event), then
    // takes in what came. A held key's repeats count as events.
    virtual void WaitForEvent(std::optional<Time> deadline) = 0;
    // Sleeps until an event arrives or an ending signal comes, however long that takes (a
    // covered surface may wait for its frame callback for hours), then takes in what came.
    virtual void WaitForEventOrSignal() = 0;
    // Whether some surface would take a picture now: it has a size and no frame of it is
    // waiting for the compositor's callback.
    virtual bool ReadyForPicture() const = 0;
    // Whether no surface is seen: none would take a picture, and none has waited only briefly
    // for its callback (a shown surface gets it within a refresh or two; a covered or hidden
    // one never), or there is no surface at all (every output unplugged).
    virtual bool Unseen(Time now) const = 0;
    // Writes the view into every surface that is ready for it and does not show it already,
    // and hands them to the compositor. True if any surface took it.
    virtual bool Present(const IndexedView& view) = 0;
    // Whether a surface that is ready has missed the picture the others took (it was waiting
    // for its callback then, or is new); asking clears it until the next Present.
    virtual bool TakeStale() = 0;
    // The window was closed by the user, or every wallpaper surface by the compositor (an
    // output unplugged takes its surface with it, which is not a close), or the connection
    // broke.
    virtual bool Closed() const = 0;
    // The connection broke: the compositor went away (or took us for a broken client).
    virtual bool Broken() const = 0;
    // Refreshes a second of the first output (60 until one says).
    virtual double RefreshRate() const = 0;
    // Between full screen and window (a window role only).
    virtual void ToggleFullScreen() = 0;
    virtual void SetKeyHandler(KeyHandler handler) = 0;
};

}  // namespace platform
