// The keys of a Wayland keyboard, as xkbcommon names them, turned into what the PC's keyboard
// delivered: worked out from the PC's codes (a zero and the scan code for the cursor, editing
// and function keys) and the code page of its character set.
#include "platform/wayland/wayland_keys.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(WaylandKeysTest, EveryKeyDeliversWhatThePcDelivered) {
    struct Case {
        std::uint32_t keysym;
        std::string typed;  // xkbcommon's UTF-8 for the key
        std::string pc;
    };
    const Case cases[] = {
        // Typed text as it stands, with Shift and the layout already applied.
        {XKB_KEY_o, "o", "o"},
        {XKB_KEY_O, "O", "O"},
        {XKB_KEY_P, "P", "P"},
        {XKB_KEY_space, " ", " "},
        {XKB_KEY_plus, "+", "+"},
        {XKB_KEY_quotedbl, "\"", "\""},
        // Outside ASCII: the character's code in code page 437, or nothing where it has none.
        {XKB_KEY_eacute, "\xC3\xA9", "\x82"},
        {XKB_KEY_EuroSign, "\xE2\x82\xAC", ""},
        // Ctrl with a letter: xkbcommon gives its control character as the text, which the
        // typed text of every window back end leaves out.
        {XKB_KEY_c, "\x03", ""},
        // The keys that type no text, whatever xkbcommon gives as their text.
        {XKB_KEY_Return, "\r", "\r"},
        {XKB_KEY_KP_Enter, "\r", "\r"},
        {XKB_KEY_Escape, "\x1b", "\x1b"},
        {XKB_KEY_BackSpace, "\b", "\b"},
        {XKB_KEY_Tab, "\t", "\t"},
        {XKB_KEY_ISO_Left_Tab, "", "\t"},
        {XKB_KEY_Delete, "\x7f", "\0S"s},
        {XKB_KEY_Up, "", "\0H"s},
        {XKB_KEY_Down, "", "\0P"s},
        {XKB_KEY_Left, "", "\0K"s},
        {XKB_KEY_Right, "", "\0M"s},
        {XKB_KEY_Home, "", "\0G"s},
        {XKB_KEY_End, "", "\0O"s},
        {XKB_KEY_Prior, "", "\0I"s},
        {XKB_KEY_Next, "", "\0Q"s},
        {XKB_KEY_Insert, "", "\0R"s},
        {XKB_KEY_F1, "", "\0;"s},
        {XKB_KEY_F10, "", "\0D"s},
        {XKB_KEY_F11, "", "\0\x85"s},
        {XKB_KEY_F12, "", "\0\x86"s},
        // The keypad without Num Lock is a second set of cursor keys; with it, digits.
        {XKB_KEY_KP_Up, "", "\0H"s},
        {XKB_KEY_KP_End, "", "\0O"s},
        {XKB_KEY_KP_Delete, "", "\0S"s},
        {XKB_KEY_KP_8, "8", "8"},
        // Keys that deliver nothing.
        {XKB_KEY_Shift_L, "", ""},
        {XKB_KEY_Alt_L, "", ""},
        {XKB_KEY_F24, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PcCharactersOfKeySym(c.keysym, c.typed), c.pc)
            << "keysym 0x" << std::hex << c.keysym;
    }
}

TEST(WaylandKeysTest, AltEnterAndPrintScreenAreTheWindowsOwn) {
    EXPECT_TRUE(IsFullScreenToggle(XKB_KEY_Return, true));
    EXPECT_TRUE(IsFullScreenToggle(XKB_KEY_KP_Enter, true));
    EXPECT_FALSE(IsFullScreenToggle(XKB_KEY_Return, false));
    EXPECT_FALSE(IsFullScreenToggle(XKB_KEY_space, true));
    EXPECT_TRUE(IsPrintScreen(XKB_KEY_Print));
    EXPECT_FALSE(IsPrintScreen(XKB_KEY_Pause));
}

}  // namespace
}  // namespace platform
