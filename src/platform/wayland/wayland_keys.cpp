#include "platform/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/pc_keys.h"
#include "platform/pc_text.h"

namespace platform {

namespace {

struct KeySymKey {
    std::uint32_t keysym;
    PcKey pc;
};

// clang-format off
constexpr KeySymKey kPcKeys[] = {
    {XKB_KEY_Return,       PcKey::Enter},
    {XKB_KEY_KP_Enter,     PcKey::Enter},
    {XKB_KEY_Escape,       PcKey::Escape},
    {XKB_KEY_BackSpace,    PcKey::Backspace},
    {XKB_KEY_Tab,          PcKey::Tab},
    {XKB_KEY_ISO_Left_Tab, PcKey::Tab},
    {XKB_KEY_Up,           PcKey::Up},
    {XKB_KEY_Down,         PcKey::Down},
    {XKB_KEY_Left,         PcKey::Left},
    {XKB_KEY_Right,        PcKey::Right},
    {XKB_KEY_Home,         PcKey::Home},
    {XKB_KEY_End,          PcKey::End},
    {XKB_KEY_Prior,        PcKey::PageUp},
    {XKB_KEY_Next,         PcKey::PageDown},
    {XKB_KEY_Insert,       PcKey::Insert},
    {XKB_KEY_Delete,       PcKey::Delete},
    // The keypad with Num Lock off: xkbcommon already names its keys for what they do.
    {XKB_KEY_KP_Up,        PcKey::Up},
    {XKB_KEY_KP_Down,      PcKey::Down},
    {XKB_KEY_KP_Left,      PcKey::Left},
    {XKB_KEY_KP_Right,     PcKey::Right},
    {XKB_KEY_KP_Home,      PcKey::Home},
    {XKB_KEY_KP_End,       PcKey::End},
    {XKB_KEY_KP_Prior,     PcKey::PageUp},
    {XKB_KEY_KP_Next,      PcKey::PageDown},
    {XKB_KEY_KP_Insert,    PcKey::Insert},
    {XKB_KEY_KP_Delete,    PcKey::Delete},
    {XKB_KEY_F1,           PcKey::F1},
    {XKB_KEY_F2,           PcKey::F2},
    {XKB_KEY_F3,           PcKey::F3},
    {XKB_KEY_F4,           PcKey::F4},
    {XKB_KEY_F5,           PcKey::F5},
    {XKB_KEY_F6,           PcKey::F6},
    {XKB_KEY_F7,           PcKey::F7},
    {XKB_KEY_F8,           PcKey::F8},
    {XKB_KEY_F9,           PcKey::F9},
    {XKB_KEY_F10,          PcKey::F10},
    {XKB_KEY_F11,          PcKey::F11},
    {XKB_KEY_F12,          PcKey::F12},
};
// clang-format on

}  // namespace

std::string PcCharactersOfKeySym(std::uint32_t keysym, std::string_view typed_utf8) {
    // The table first: xkbcommon gives Enter, Esc, Backspace and Tab a control character as
    // their text, which is the same character, and Delete one the PC did not deliver.
    for (const KeySymKey& entry : kPcKeys) {
        if (entry.keysym == keysym) return std::string(PcCharactersOf(entry.pc));
    }
    if (typed_utf8.empty()) return {};
    return PcCharactersOfText(typed_utf8);
}

bool IsFullScreenToggle(std::uint32_t keysym, bool alt) {
    return alt && (keysym == XKB_KEY_Return || keysym == XKB_KEY_KP_Enter);
}

bool IsPrintScreen(std::uint32_t keysym) {
    return keysym == XKB_KEY_Print;
}

}  // namespace platform
