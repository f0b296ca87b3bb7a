#include "platform/sdl/sdl_keys.h"

#include <iterator>

namespace platform {

namespace {

using namespace std::string_view_literals;

struct PcKey {
    SDL_Keycode key;
    std::string_view characters;
};

// Keys that type no text, and what the PC delivered for each: a control character, or a
// zero followed by the key's scan code.
// clang-format off
constexpr PcKey kPcKeys[] = {
    {SDLK_RETURN,    "\r"sv},       // 13
    {SDLK_KP_ENTER,  "\r"sv},       // 13
    {SDLK_ESCAPE,    "\x1b"sv},     // 27
    {SDLK_BACKSPACE, "\b"sv},       // 8
    {SDLK_TAB,       "\t"sv},       // 9
    {SDLK_UP,        "\0H"sv},      // scan code 0x48
    {SDLK_DOWN,      "\0P"sv},      // 0x50
    {SDLK_LEFT,      "\0K"sv},      // 0x4B
    {SDLK_RIGHT,     "\0M"sv},      // 0x4D
    {SDLK_HOME,      "\0G"sv},      // 0x47
    {SDLK_END,       "\0O"sv},      // 0x4F
    {SDLK_PAGEUP,    "\0I"sv},      // 0x49
    {SDLK_PAGEDOWN,  "\0Q"sv},      // 0x51
    {SDLK_INSERT,    "\0R"sv},      // 0x52
    {SDLK_DELETE,    "\0S"sv},      // 0x53
    {SDLK_F1,        "\0\x3B"sv},
    {SDLK_F2,        "\0\x3C"sv},
    {SDLK_F3,        "\0\x3D"sv},
    {SDLK_F4,        "\0\x3E"sv},
    {SDLK_F5,        "\0\x3F"sv},
    {SDLK_F6,        "\0\x40"sv},
    {SDLK_F7,        "\0\x41"sv},
    {SDLK_F8,        "\0\x42"sv},
    {SDLK_F9,        "\0\x43"sv},
    {SDLK_F10,       "\0\x44"sv},
    {SDLK_F11,       "\0\x85"sv},  // F11 and F12 as the enhanced keyboard gave them
    {SDLK_F12,       "\0\x86"sv},
};

// The keypad with Num Lock off: the same codes as the cursor and editing keys.
constexpr PcKey kKeypadWithoutNumLock[] = {
    {SDLK_KP_8,      "\0H"sv},      // Up
    {SDLK_KP_2,      "\0P"sv},      // Down
    {SDLK_KP_4,      "\0K"sv},      // Left
    {SDLK_KP_6,      "\0M"sv},      // Right
    {SDLK_KP_7,      "\0G"sv},      // Home
    {SDLK_KP_1,      "\0O"sv},      // End
    {SDLK_KP_9,      "\0I"sv},      // PgUp
    {SDLK_KP_3,      "\0Q"sv},      // PgDn
    {SDLK_KP_0,      "\0R"sv},      // Ins
    {SDLK_KP_PERIOD, "\0S"sv},      // Del
};
// clang-format on

template <std::size_t N>
std::string_view Find(const PcKey (&table)[N], SDL_Keycode key) {
    for (const PcKey& entry : table) {
        if (entry.key == key) return entry.characters;
    }
    return {};
}

}  // namespace

std::string_view PcCharactersOfKey(SDL_Keycode key, std::uint16_t modifiers) {
    if (!(modifiers & KMOD_NUM)) {
        const std::string_view keypad = Find(kKeypadWithoutNumLock, key);
        if (!keypad.empty()) return keypad;
    }
    return Find(kPcKeys, key);
}

bool IsFullScreenToggle(SDL_Keycode key, std::uint16_t modifiers) {
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT);
}

}  // namespace platform
