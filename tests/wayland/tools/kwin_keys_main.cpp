// Types keys on KWin, which has no virtual-keyboard protocol (so wtype cannot): through
// KWin's own fake-input protocol, as KDE Connect and remote desktops do. The keys go to the
// window that has the keyboard focus, as from a real keyboard.
//   kwin_keys 24          press and release evdev key 24 (O)
//   kwin_keys +56 28 -56  hold Left Alt, press and release Enter, let Alt go
// Exits 1 with one line if the compositor offers no fake input.
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake-input-client-protocol.h"

namespace {

// The version that has keyboard_key.
constexpr std::uint32_t kKeysVersion = 4;

org_kde_kwin_fake_input* fake_input = nullptr;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= kKeysVersion) {
        fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kKeysVersion));
    }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kwin_keys: cannot reach the Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (fake_input == nullptr) {
        std::fprintf(stderr, "kwin_keys: the compositor offers no fake input for keys\n");
        return 1;
    }
    // KWin grants it to anyone who asks (the session's own permission checks aside).
    org_kde_kwin_fake_input_authenticate(fake_input, "chromaswirler tests", "typing keys");
    wl_display_roundtrip(display);
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const bool press_only = key[0] == '+';
        const bool release_only = key[0] == '-';
        const auto code = static_cast<std::uint32_t>(
            std::strtoul(key.c_str() + (press_only || release_only ? 1 : 0), nullptr, 10));
        // Each press and release taken in before the next, as typed.
        if (!release_only) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            wl_display_roundtrip(display);
        }
        if (!press_only) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
            wl_display_roundtrip(display);
        }
    }
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_registry_destroy(registry);
    const bool ok = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return ok ? 0 : 1;
}
