/*
 * Turns Wayland seat and keyboard events into key presses for one handler. A capabilities event
 * makes or releases the wl_keyboard; a keymap must have compiled before a key is told, and
 * modifiers events keep the xkb state that KeyOf reads. Key reports a press at once and notes the
 * code and due time of a single pending repeat, which RepeatKeys works off when called with the
 * current time. Key release, lost focus, a lost keyboard or a rate of zero clears that due time.
 */
#include "platform/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace platform {

WaylandKeyboard::~WaylandKeyboard() {
    if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
    if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
    if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
    if (xkb_ != nullptr) xkb_context_unref(xkb_);
}

void WaylandKeyboard::Follow(wl_seat* seat) {
    // The listener gets `this` as its data, so the object must stay alive while the seat's events
    // are dispatched.
    wl_seat_add_listener(seat, &kSeatListener, this);
}

void WaylandKeyboard::TakeKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, which is ours to close on every path.
    close(fd);
    if (text == MAP_FAILED) return;
    if (xkb_ == nullptr) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The keymap's text ends in a zero within `size`.
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the previous one and its state in use.
    if (keymap == nullptr) return;
    if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
    if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
    xkb_keymap_ = keymap;
    // A new state has no modifiers set until the next modifiers event fills them in.
    xkb_state_ = xkb_state_new(keymap);
}

// Needs xkb_state_ to be set, which both callers check first.
WaylandKey WaylandKeyboard::KeyOf(std::uint32_t code, bool repeat) const {
    WaylandKey key;
    key.keysym = xkb_state_key_get_one_sym(xkb_state_, code);
    std::array<char, 64> text{};
    xkb_state_key_get_utf8(xkb_state_, code, text.data(), text.size());
    key.text = text.data();
    // The call gives -1 for a modifier the keymap lacks, so only a value above zero counts as
    // held.
    key.alt =
        xkb_state_mod_name_is_active(xkb_state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    key.shift =
        xkb_state_mod_name_is_active(xkb_state_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0;
    key.repeat = repeat;
    return key;
}

void WaylandKeyboard::Key(std::uint32_t key, std::uint32_t state) {
    if (xkb_state_ == nullptr) return;
    const std::uint32_t code = key + 8;  // evdev codes are XKB's less 8
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        if (handler_) handler_(KeyOf(code, false));
        // Only the latest press repeats: with A held, pressing B moves the repeat to B, and
        // pressing a key the keymap marks as not repeating ends it.
        if (repeat_rate_ > 0 && xkb_keymap_key_repeats(xkb_keymap_, code)) {
            repeat_code_ = code;
            repeat_due_ =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(repeat_delay_);
        } else {
            repeat_due_.reset();
        }
    } else if (code == repeat_code_) {
        repeat_due_.reset();
    }
}

// A held key types again after the delay, at the compositor's rate.
void WaylandKeyboard::RepeatKeys(Time now) {
    // At 25 repeats a second each turn adds 40000 microseconds. A due time 100 ms old types one
    // repeat, is pulled up to `now`, types a second and ends 40 ms ahead.
    while (repeat_due_ && *repeat_due_ <= now && xkb_state_ != nullptr) {
        if (handler_) handler_(KeyOf(repeat_code_, true));
        *repeat_due_ += std::chrono::microseconds(1000000 / repeat_rate_);
        // After a long stall the repeats start again from now rather than all at once.
        if (*repeat_due_ < now) *repeat_due_ = now;
        if (!repeat_due_) break;
    }
}

const wl_seat_listener WaylandKeyboard::kSeatListener = {
    // capabilities
    [](void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<WaylandKeyboard*>(data);
        const bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        // The event can come again with the keyboard bit unchanged, so a keyboard is made only
        // when none is held.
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

const wl_keyboard_listener WaylandKeyboard::kKeyboardListener = {
    // keymap
    [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        static_cast<WaylandKeyboard*>(data)->TakeKeymap(format, fd, size);
    },
    // enter
    [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    // leave: a key held when the focus goes types no more
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        static_cast<WaylandKeyboard*>(data)->repeat_due_.reset();
    },
    // key
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
       std::uint32_t state) { static_cast<WaylandKeyboard*>(data)->Key(key, state); },
    // modifiers
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
       std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<WaylandKeyboard*>(data);
        if (self->xkb_state_ == nullptr) return;
        // The compositor has already worked out these masks, so they replace the old ones; the
        // group goes in as the locked layout.
        xkb_state_update_mask(self->xkb_state_, depressed, latched, locked, 0, 0, group);
    },
    // repeat_info
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        auto* self = static_cast<WaylandKeyboard*>(data);
        self->repeat_rate_ = std::max(0, rate);
        self->repeat_delay_ = std::max(0, delay);
        // RepeatKeys divides by the rate, so no repeat may stay pending at zero.
        if (self->repeat_rate_ == 0) self->repeat_due_.reset();
    },
};

}  // namespace platform
