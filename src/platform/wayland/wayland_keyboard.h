// The seat's keyboard: its keymap read by xkbcommon, each press (and the repeats of a held
// key, at the compositor's delay and rate) told as a key symbol, its text and the modifiers.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/wayland/wayland_display.h"
#include "platform/wayland/wayland_protocols.h"

namespace platform {

class WaylandKeyboard {
  public:
    using Time = std::chrono::steady_clock::time_point;
    using KeyHandler = std::function<void(const WaylandKey&)>;

    WaylandKeyboard() = default;
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;
    ~WaylandKeyboard();

    // Follows the seat's keyboard as it comes and goes.
    void Follow(wl_seat* seat);
    void SetHandler(KeyHandler handler) { handler_ = std::move(handler); }
    // Types the repeats of a held key that are due by `now`.
    void RepeatKeys(Time now);
    // When the next repeat is due, while a key is held.
    std::optional<Time> RepeatDue() const { return repeat_due_; }

  private:
    void TakeKeymap(std::uint32_t format, int fd, std::uint32_t size);
    WaylandKey KeyOf(std::uint32_t code, bool repeat) const;
    void Key(std::uint32_t key, std::uint32_t state);

    static const wl_seat_listener kSeatListener;
    static const wl_keyboard_listener kKeyboardListener;

    wl_keyboard* keyboard_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* xkb_keymap_ = nullptr;
    xkb_state* xkb_state_ = nullptr;
    KeyHandler handler_;
    int repeat_rate_ = 0;   // repeats a second; 0: none
    int repeat_delay_ = 0;  // milliseconds before the first
    std::uint32_t repeat_code_ = 0;
    std::optional<Time> repeat_due_;
};

}  // namespace platform
