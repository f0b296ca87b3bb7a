/*
 * Looks a pressed key up in two constant tables that pair SDL's key codes with PcKey values, and
 * lets PcCharactersOf turn the value found into characters. The keypad table is asked first, and
 * only while Num Lock is off, then the general one. An empty result means that no table asked has
 * the key.
 */
#include "platform/sdl/sdl_keys.h"

namespace platform {

namespace {

struct SdlKey {
    SDL_Keycode key;
    PcKey pc;
};

// clang-format off
constexpr SdlKey kPcKeys[] = {
    {SDLK_RETURN,    PcKey::Enter},
    {SDLK_KP_ENTER,  PcKey::Enter},
    {SDLK_ESCAPE,    PcKey::Escape},
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_TAB,       PcKey::Tab},
    {SDLK_UP,        PcKey::Up},
    {SDLK_DOWN,      PcKey::Down},
    {SDLK_LEFT,      PcKey::Left},
    {SDLK_RIGHT,     PcKey::Right},
    {SDLK_HOME,      PcKey::Home},
    {SDLK_END,       PcKey::End},
    {SDLK_PAGEUP,    PcKey::PageUp},
    {SDLK_PAGEDOWN,  PcKey::PageDown},
    {SDLK_INSERT,    PcKey::Insert},
    {SDLK_DELETE,    PcKey::Delete},
    {SDLK_F1,        PcKey::F1},
    {SDLK_F2,        PcKey::F2},
    {SDLK_F3,        PcKey::F3},
    {SDLK_F4,        PcKey::F4},
    {SDLK_F5,        PcKey::F5},
    {SDLK_F6,        PcKey::F6},
    {SDLK_F7,        PcKey::F7},
    {SDLK_F8,        PcKey::F8},
    {SDLK_F9,        PcKey::F9},
    {SDLK_F10,       PcKey::F10},
    {SDLK_F11,       PcKey::F11},
    {SDLK_F12,       PcKey::F12},
};

// The keypad with Num Lock off: the cursor and editing keys.
constexpr SdlKey kKeypadWithoutNumLock[] = {
    {SDLK_KP_8,      PcKey::Up},
    {SDLK_KP_2,      PcKey::Down},
    {SDLK_KP_4,      PcKey::Left},
    {SDLK_KP_6,      PcKey::Right},
    {SDLK_KP_7,      PcKey::Home},
    {SDLK_KP_1,      PcKey::End},
    {SDLK_KP_9,      PcKey::PageUp},
    {SDLK_KP_3,      PcKey::PageDown},
    {SDLK_KP_0,      PcKey::Insert},
    {SDLK_KP_PERIOD, PcKey::Delete},
};
// clang-format on

template <std::size_t N>
std::string_view Find(const SdlKey (&table)[N], SDL_Keycode key) {
    // No key code stands twice in a table, so the order of the rows does not matter.
    for (const SdlKey& entry : table) {
        if (entry.key == key) return PcCharactersOf(entry.pc);
    }
    return {};
}

}  // namespace

std::string_view PcCharactersOfKey(SDL_Keycode key, std::uint16_t modifiers) {
    // With Num Lock on, SDLK_KP_8 is not in kPcKeys and gives nothing here; with it off, it gives
    // the characters of PcKey::Up.
    if (!(modifiers & KMOD_NUM)) {
        const std::string_view keypad = Find(kKeypadWithoutNumLock, key);
        if (!keypad.empty()) return keypad;
    }
    return Find(kPcKeys, key);
}

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers) {
    // KMOD_ALT covers the left and the right Alt. This has to be asked before PcCharactersOfKey,
    // which ignores Alt and would deliver a plain Enter.
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT);
}

}  // namespace platform
