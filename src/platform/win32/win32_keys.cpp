/*
 * Turns window input into PC characters by two separate paths: a fixed table looked up by
 * virtual-key code, and UTF-16 units joined into code points, stripped of control characters and
 * passed on as UTF-8. Only the second path keeps state between calls, a high surrogate waiting for
 * its partner.
 */
#include "platform/win32/win32_keys.h"

#include <windows.h>

#include "platform/pc_keys.h"
#include "platform/pc_text.h"
#include "platform/utf8.h"

namespace platform {

namespace {

struct VirtualKey {
    unsigned code;
    PcKey pc;
};

// clang-format off
constexpr VirtualKey kPcKeys[] = {
    {VK_RETURN, PcKey::Enter},     {VK_ESCAPE, PcKey::Escape},  {VK_BACK, PcKey::Backspace},
    {VK_TAB,    PcKey::Tab},       {VK_UP,     PcKey::Up},      {VK_DOWN, PcKey::Down},
    {VK_LEFT,   PcKey::Left},      {VK_RIGHT,  PcKey::Right},   {VK_HOME, PcKey::Home},
    {VK_END,    PcKey::End},       {VK_PRIOR,  PcKey::PageUp},  {VK_NEXT, PcKey::PageDown},
    {VK_INSERT, PcKey::Insert},    {VK_DELETE, PcKey::Delete},
    {VK_F1,  PcKey::F1},  {VK_F2,  PcKey::F2},  {VK_F3,  PcKey::F3},  {VK_F4,  PcKey::F4},
    {VK_F5,  PcKey::F5},  {VK_F6,  PcKey::F6},  {VK_F7,  PcKey::F7},  {VK_F8,  PcKey::F8},
    {VK_F9,  PcKey::F9},  {VK_F10, PcKey::F10}, {VK_F11, PcKey::F11}, {VK_F12, PcKey::F12},
};
// clang-format on

}  // namespace

std::string_view PcCharactersOfVirtualKey(unsigned virtual_key) {
    for (const VirtualKey& entry : kPcKeys) {
        if (entry.code == virtual_key) return PcCharactersOf(entry.pc);
    }
    return {};
}

std::string CharacterInput::Take(char16_t unit) {
    char32_t cp = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        // A second high half in a row replaces the first, which is lost.
        high_surrogate_ = unit;
        return {};
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        // A low half with no high half waiting encodes nothing and is dropped.
        if (high_surrogate_ == 0) return {};
        // For example 0xD83D then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    // Also reached by an ordinary unit after an unpaired high half, so that a later low half
    // cannot join a stale one.
    high_surrogate_ = 0;
    // Enter, Esc, Backspace and Tab come from their keys; Ctrl+letter types nothing.
    if (cp < 0x20 || cp == 0x7F) return {};
    std::string utf8;
    AppendUtf8(utf8, cp);
    return PcCharactersOfText(utf8);
}

}  // namespace platform
